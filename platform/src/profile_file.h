#pragma once

// Profile files as lines: the file's bytes in its encoding, split into lines that are decoded and
// classified only when looked at, so reading one key skips through a large file quickly.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::profile {

using Text = std::u16string_view;

inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }
Text TrimLeft(Text s);
Text TrimRight(Text s);
Text Trim(Text s);
// Names match without regard to case.
bool SameName(Text a, Text b);

enum class Kind { Blank, Comment, Section, Key, Other };

// A line's meaning. Names and value refer into the text the line was classified from.
struct Line {
  Kind kind = Kind::Other;
  Text name;              // section or key name, trimmed
  Text value;             // trimmed, for a key with '='
  bool hasValue = false;  // a key line without '=' has a name only
};

// What a line of text is.
Line Classify(Text text);

// A value as a read answers it: one pair of matching surrounding quotes (' or ") dropped.
std::u16string StripQuotes(Text value);

// Windows' reading of a number: sign, base prefix ("0x", "0o", "0b"), digits up to the first
// other character, wrapping modulo 2^32.
UINT ParseInt(Text s);

// Where a file named by a caller lies: a name without a folder in the Windows folder, as on
// Windows; ERROR_ACCESS_DENIED (logged) when that folder is refused.
DWORD ProfilePath(Text fileName, std::filesystem::path& path);

// Where a line's bytes are in the file: its text up to `end`, the next line from `next`.
struct Span {
  std::size_t begin, end, next;
};

enum class Encoding { Ansi, Utf8, Utf16 };

// A profile file's bytes, its encoding and where its text ends.
class ProfileText {
 public:
  // ERROR_SUCCESS, or why the file could not be read (ERROR_FILE_NOT_FOUND when missing); the
  // text is then empty.
  DWORD Load(const std::filesystem::path& path);

  // Whether the whole file is text, so a write can keep every line of it.
  bool Writable() const { return bodyEnd_ == bytes_.size(); }

  std::size_t BodyBegin() const { return bodyBegin_; }
  std::size_t BodyEnd() const { return bodyEnd_; }
  std::string_view Bytes() const { return bytes_; }

  // The line that starts at byte `begin`. Lines end at "\r\n", "\n" or "\r"; the last may have
  // no end.
  Span LineAt(std::size_t begin) const;

  // Whether the line's first non-blank character is '[': only such a line can be a header, so
  // lines outside the section sought need no decoding.
  bool MayBeHeader(const Span& span) const {
    std::size_t i = span.begin;
    while (i < span.end && IsBlank(UnitAt(i))) i += UnitSize();
    return i < span.end && UnitAt(i) == u'[';
  }

  std::u16string Decode(const Span& span) const;
  // Text as the file's encoding writes it.
  std::string Encode(Text text) const;
  // What new lines end with: the file's first line break, else CR LF.
  std::string LineEnd() const;

 private:
  std::size_t UnitSize() const { return encoding_ == Encoding::Utf16 ? 2 : 1; }
  char16_t UnitAt(std::size_t i) const {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes_[at]); };
    return encoding_ == Encoding::Utf16 ? static_cast<char16_t>(byte(i) | byte(i + 1) << 8) : byte(i);
  }

  std::string bytes_;
  Encoding encoding_ = Encoding::Ansi;
  std::size_t bodyBegin_ = 0;  // after the byte-order mark
  std::size_t bodyEnd_ = 0;    // at the first NUL, or before an odd last byte of UTF-16
};

// Walks the lines of a file, decoding a line only when asked.
class LineReader {
 public:
  explicit LineReader(const ProfileText& text) : text_(text), next_(text.BodyBegin()) {}

  bool Next() {
    if (next_ >= text_.BodyEnd()) return false;
    span_ = text_.LineAt(next_);
    next_ = span_.next;
    ++index_;
    decoded_ = false;
    return true;
  }
  std::size_t Index() const { return index_; }
  // The line's meaning, valid until the next line.
  const Line& Decoded() {
    if (!decoded_) {
      text16_ = text_.Decode(span_);
      line_ = Classify(text16_);
      decoded_ = true;
    }
    return line_;
  }
  bool IsHeader() { return text_.MayBeHeader(span_) && Decoded().kind == Kind::Section; }

 private:
  const ProfileText& text_;
  std::size_t next_;
  std::size_t index_ = static_cast<std::size_t>(-1);
  Span span_{};
  std::u16string text16_;
  Line line_;
  bool decoded_ = false;
};

// Finds the first section named `section` (the first of duplicates is the one that counts) and
// hands each line after its header to `visit` until the next header or until `visit` returns
// false. Returns the header's line index.
template <class Visit>
std::optional<std::size_t> WalkSection(const ProfileText& text, Text section, Visit visit) {
  LineReader reader(text);
  std::optional<std::size_t> header;
  while (reader.Next()) {
    if (reader.IsHeader()) {
      if (header) break;
      if (SameName(reader.Decoded().name, section)) header = reader.Index();
    } else if (header && !visit(reader)) {
      break;
    }
  }
  return header;
}

}  // namespace platform::profile
