#pragma once

// The one error of every pclread reader: what is wrong and the byte offset where the reader found it.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace pclread {

class ReadError : public std::runtime_error {
 public:
  ReadError(std::size_t offset, const std::string& what)
      : std::runtime_error("at byte " + std::to_string(offset) + ": " + what), offset_(offset) {}
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

}  // namespace pclread
