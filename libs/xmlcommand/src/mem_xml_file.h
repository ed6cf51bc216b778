#pragma once

// CMemXmlFile: a growable byte buffer with a read position, on which requests are built and from
// which they are read out.
#include <cstddef>
#include <string>
#include <string_view>

class CMemXmlFile {
 public:
  void Write(std::string_view bytes) { m_data.append(bytes); }
  void InsertFront(std::string_view bytes) { m_data.insert(0, bytes); }
  // Copies up to `size` bytes from the read position; returns the count.
  std::size_t Read(char* buffer, std::size_t size);
  void Rewind() { m_position = 0; }
  std::size_t Length() const { return m_data.size(); }
  std::size_t Remaining() const { return m_data.size() - m_position; }
  std::string_view Bytes() const { return m_data; }

 private:
  std::string m_data;
  std::size_t m_position = 0;
};
