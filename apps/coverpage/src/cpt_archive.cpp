/*
 * Reads and writes the binary form of a template: little-endian numbers, counts and texts with
 * escaped lengths, and class references ahead of object records. The reader moves position_
 * through a span of bytes, and its reads go through Bytes, which checks the length; bad input ends
 * in CptFormatError. The writer appends to bytes_. Both number classes and objects in the order
 * they appear, and those numbers must agree for a later class reference to be understood.
 */
#include "leafwright/cpt_archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/text.h"

namespace leafwright {

namespace {

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint16_t kWideTextMarker = 0xFFFE;
// Indexes past this are beyond what the encoding can name.
constexpr std::uint32_t kMaxIndex = 0x7FFFFFFE;

[[noreturn]] void Fail(const char* what) { throw CptFormatError(what); }

}  // namespace

void ArchiveReader::Seek(std::size_t position) {
  if (position > bytes_.size()) Fail("seek past the end");
  position_ = position;
}

void ArchiveReader::Read(void* out, std::size_t count) {
  const auto bytes = Bytes(count);
  if (count != 0) std::memcpy(out, bytes.data(), count);
}

std::span<const std::uint8_t> ArchiveReader::Bytes(std::size_t count) {
  // Compared with what is left rather than added to position_, so a huge count cannot overflow,
  // and a failed read leaves position_ where it was.
  if (count > Left()) Fail("unexpected end of file");
  const auto result = bytes_.subspan(position_, count);
  position_ += count;
  return result;
}

std::uint8_t ArchiveReader::U8() { return Bytes(1)[0]; }

std::uint16_t ArchiveReader::U16() {
  const auto b = Bytes(2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ArchiveReader::U32() {
  const auto b = Bytes(4);
  // Widened before shifting, as a top byte of 0x80 or more shifted by 24 would not fit an int.
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t ArchiveReader::I32() { return static_cast<std::int32_t>(U32()); }

float ArchiveReader::F32() { return std::bit_cast<float>(U32()); }

std::size_t ArchiveReader::Count(std::size_t minimumElementSize) {
  std::size_t count = U16();
  if (count == 0xFFFF) count = U32();
  // Dividing avoids an overflow, and the check stops a false count before the caller loops on it:
  // with 1000 bytes left and a minimum of 180, 5 passes and 6 fails.
  if (minimumElementSize != 0 && count > Left() / minimumElementSize) Fail("count past the end of file");
  return count;
}

std::string ArchiveReader::Text() {
  std::size_t length = U8();
  bool wide = false;
  // Each length field has its top value as an escape to a wider one: 300 bytes of text begin FF 2C
  // 01, and FF FE FF 05 announces five UTF-16 characters, ten bytes.
  if (length == 0xFF) {
    length = U16();
    if (length == kWideTextMarker) {
      // The wide form: the length again, in characters, then UTF-16 characters.
      wide = true;
      length = U8();
      if (length == 0xFF) {
        length = U16();
        if (length == 0xFFFF) length = U32();
      }
    } else if (length == 0xFFFF) {
      length = U32();
    }
  }
  if (!wide) {
    const auto bytes = Bytes(length);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Halving what is left keeps length * 2 from overflowing below.
  if (length > Left() / 2) Fail("text past the end of file");
  const auto bytes = Bytes(length * 2);
  std::u16string characters(length, u'\0');
  for (std::size_t i = 0; i < length; ++i)
    characters[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return platform::WideToAnsi(characters);
}

std::string ArchiveReader::ObjectClass() {
  const std::uint16_t tag = U16();
  if (tag == kNewClassTag) {
    const std::uint16_t schema = U16();
    const std::uint16_t nameLength = U16();
    const auto name = Bytes(nameLength);
    std::string className(reinterpret_cast<const char*>(name.data()), name.size());
    if (schema != 0) Fail("foreign schema");
    if (className != "CDrawRect" && className != "CDrawImage") Fail("foreign class");
    if (classes_.size() + 2 > kMaxIndex) Fail("too many objects");
    classes_.push_back(className);
    // An empty name marks a slot taken by an object, so a class reference to it can be refused.
    classes_.emplace_back();  // the object
    return className;
  }
  if (tag == kNullTag) Fail("null object reference");
  std::uint32_t index;
  if (tag == kBigObjectTag) {
    index = U32();
  } else {
    // Moves the class bit from bit 15 to bit 31, so the short and long forms share the checks
    // below: 0x8001 becomes 0x80000001, then index 1, which is classes_[0].
    index = (static_cast<std::uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFF);
  }
  if ((index & kBigClassTag) == 0) Fail("reference to an object already read");
  index &= ~kBigClassTag;
  if (index == 0 || index > classes_.size() || classes_[index - 1].empty()) Fail("unknown class index");
  if (classes_.size() + 1 > kMaxIndex) Fail("too many objects");
  std::string className = classes_[index - 1];
  classes_.emplace_back();  // the object
  return className;
}

void ArchiveWriter::Write(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + count);
}

void ArchiveWriter::U8(std::uint8_t value) { bytes_.push_back(value); }

void ArchiveWriter::U16(std::uint16_t value) {
  U8(static_cast<std::uint8_t>(value));
  U8(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::U32(std::uint32_t value) {
  U16(static_cast<std::uint16_t>(value));
  U16(static_cast<std::uint16_t>(value >> 16));
}

void ArchiveWriter::I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

void ArchiveWriter::F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }

void ArchiveWriter::Count(std::size_t count) {
  if (count < 0xFFFF) {
    U16(static_cast<std::uint16_t>(count));
  } else {
    U16(0xFFFF);
    U32(static_cast<std::uint32_t>(count));
  }
}

void ArchiveWriter::Text(std::string_view text) {
  const std::size_t length = text.size();
  if (length < 0xFF) {
    U8(static_cast<std::uint8_t>(length));
  } else if (length < 0xFFFE) {
    // 0xFFFE is left to the longer form, because the reader takes it for the wide text marker.
    U8(0xFF);
    U16(static_cast<std::uint16_t>(length));
  } else {
    U8(0xFF);
    U16(0xFFFF);
    U32(static_cast<std::uint32_t>(length));
  }
  Write(text.data(), length);
}

void ArchiveWriter::ObjectClass(std::string_view className) {
  const auto known = std::find(classes_.begin(), classes_.end(), className);
  if (known == classes_.end()) {
    U16(kNewClassTag);
    U16(0);  // schema
    U16(static_cast<std::uint16_t>(className.size()));
    Write(className.data(), className.size());
    classes_.emplace_back(className);
    // The class takes one number here and its first object the next one below, matching the two
    // slots the reader adds.
    classIndexes_.push_back(nextIndex_++);
  } else {
    const std::uint32_t index = classIndexes_[static_cast<std::size_t>(known - classes_.begin())];
    // 0x7FFF itself needs the long form: with the class bit it would read as 0xFFFF, the new class
    // tag.
    if (index < kBigObjectTag) {
      U16(static_cast<std::uint16_t>(kClassTag | index));
    } else {
      U16(kBigObjectTag);
      U32(kBigClassTag | index);
    }
  }
  ++nextIndex_;  // the object
}

}  // namespace leafwright
