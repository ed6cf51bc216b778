#pragma once

// The object archive encoding of .cpt files, as far as templates use it: little-endian numbers,
// element counts, class tags with their shared class and object indexes, and length-prefixed
// texts (with the wide-text marker on reading).
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace leafwright {

// Bad data, an unexpected end, a foreign class or schema: the file is not a readable template.
class CptFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads from bytes in memory; every read is bounded by the bytes left.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Left() const { return bytes_.size() - position_; }
  std::size_t Position() const { return position_; }
  void Seek(std::size_t position);

  std::uint8_t U8();
  std::uint16_t U16();
  std::int32_t I32();
  std::uint32_t U32();
  float F32();
  std::span<const std::uint8_t> Bytes(std::size_t count);
  void Read(void* out, std::size_t count);

  // An element count; refused when even `minimumElementSize` bytes each would pass the end.
  std::size_t Count(std::size_t minimumElementSize);
  // A text in the ANSI code page (a wide text is converted to it).
  std::string Text();
  // The class name of the next object reference; a reference to an object already read (or a
  // null reference) is refused, since templates never hold one.
  std::string ObjectClass();

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  std::vector<std::string> classes_;  // by archive index; objects hold an empty entry
};

class ArchiveWriter {
 public:
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  void U8(std::uint8_t value);
  void U16(std::uint16_t value);
  void I32(std::int32_t value);
  void U32(std::uint32_t value);
  void F32(float value);
  void Write(const void* data, std::size_t count);

  void Count(std::size_t count);
  void Text(std::string_view text);
  // The class tag of an object about to be written (the class name at its first use).
  void ObjectClass(std::string_view className);

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::string> classes_;  // class names in order of first use
  std::vector<std::uint32_t> classIndexes_;
  std::uint32_t nextIndex_ = 1;
};

}  // namespace leafwright
