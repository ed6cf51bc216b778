#pragma once

// The one error of every pclread reader: what is wrong and the byte offset where the reader found it.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace pclread {

class ReadError : public std::runtime_error {
 public:
  ReadError(std::size_t offset, const std::string& what)
      : std::runtime_error("at byte " + std::to_string(offset) + ": " + what), offset_(offset), reason_(what) {}
  std::size_t offset() const { return offset_; }
  // What is wrong, without the offset.
  const std::string& reason() const { return reason_; }

 private:
  std::size_t offset_;
  std::string reason_;
};

}  // namespace pclread
