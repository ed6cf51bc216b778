#pragma once

// CMemXmlFile: a growable byte buffer with a read position, on which requests are built and from
// which they are read out.
#include <cstddef>
#include <string>
#include <string_view>

class CMemXmlFile {
 public:
  void Write(std::string_view bytes) { data_.append(bytes); }
  void InsertFront(std::string_view bytes) { data_.insert(0, bytes); }
  // Copies up to `size` bytes from the read position; returns the count.
  std::size_t Read(char* buffer, std::size_t size);
  void Rewind() { position_ = 0; }
  std::size_t Length() const { return data_.size(); }
  std::size_t Remaining() const { return data_.size() - position_; }
  std::string_view Bytes() const { return data_; }

 private:
  std::string data_;
  std::size_t position_ = 0;
};
