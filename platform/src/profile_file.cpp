/*
 * Loads a profile file, works out its encoding and where its text ends, and cuts it into lines
 * that can be decoded and classified one at a time. Load must come first, since it sets the
 * encoding and the body limits that LineAt, Decode, Encode and LineEnd rely on. Positions are byte
 * offsets into the loaded bytes, also for UTF-16, where they advance two at a time. The free
 * functions give a decoded line its meaning and turn values into strings or numbers.
 */
#include "profile_file.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/text.h"
#include "root_folders.h"

namespace platform::profile {
namespace {

// Settings files are small; anything larger is not one.
constexpr std::size_t kMaxFileBytes = 16u << 20;

DWORD ReadError(std::error_code ec) {
  // A missing folder counts as a missing file, which ChangeFile accepts as an empty text.
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return ERROR_FILE_NOT_FOUND;
  if (ec == std::errc::permission_denied || ec == std::errc::is_a_directory || ec == std::errc::operation_not_supported)
    return ERROR_ACCESS_DENIED;
  if (ec == std::errc::file_too_large) return ERROR_INVALID_DATA;
  return ERROR_READ_FAULT;
}

}  // namespace

Text TrimLeft(Text s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

Text TrimRight(Text s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

Text Trim(Text s) { return TrimRight(TrimLeft(s)); }

bool SameName(Text a, Text b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

Line Classify(Text text) {
  Line line;
  const Text t = Trim(text);
  if (t.empty()) {
    line.kind = Kind::Blank;
  } else if (t.front() == u';') {
    line.kind = Kind::Comment;
  } else if (t.front() == u'[') {
    // The last ']' closes the name, so "[a]b]" names the section "a]b". Without a ']' the line
    // stays Kind::Other.
    const std::size_t close = t.rfind(u']');
    if (close != Text::npos) {
      line.kind = Kind::Section;
      line.name = Trim(t.substr(1, close - 1));
    }
  } else {
    // The first '=' splits the line: "a = b=c" gives the name "a" and the value "b=c". Without
    // one, the whole line is the name; with nothing before it, as in "=x", the line is
    // Kind::Other.
    const std::size_t equals = t.find(u'=');
    line.name = TrimRight(t.substr(0, equals));
    if (!line.name.empty()) {
      line.kind = Kind::Key;
      line.hasValue = equals != Text::npos;
      if (line.hasValue) line.value = TrimLeft(t.substr(equals + 1));
    }
  }
  return line;
}

std::u16string StripQuotes(Text value) {
  // The size check keeps a lone quote, which is both front and back, from being taken as a pair.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::u16string(value);
}

UINT ParseInt(Text s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  UINT base = 10;
  if (i + 1 < s.size() && s[i] == u'0') {
    const char16_t p = s[i + 1] | 0x20;
    // A '0' followed by any other character stays decimal, so "010" is 10.
    base = p == u'x' ? 16 : p == u'o' ? 8 : p == u'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    UINT digit = 0;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if ((c | 0x20) >= u'a' && (c | 0x20) <= u'f')
      digit = (c | 0x20) - u'a' + 10;
    else
      break;
    // A digit too large for the base ends the number: "12ab" gives 12, while "0x1F" gives 1 * 16 +
    // 15 = 31.
    if (digit >= base) break;
    value = value * base + digit;
  }
  // Unsigned negation wraps, so "-1" gives 4294967295.
  return negative ? 0u - value : value;
}

DWORD ProfilePath(Text fileName, std::filesystem::path& path) {
  const std::string name = WideToUtf8(fileName);
  // A name with a '/' is used as given, so a relative one depends on the current directory.
  if (name.find('/') != std::string::npos) {
    path = name;
    return ERROR_SUCCESS;
  }
  try {
    path = FolderBelowRoot("Windows") / name;
    return ERROR_SUCCESS;
  } catch (const std::filesystem::filesystem_error& error) {
    return AnswerRefusal(error);
  }
}

DWORD ProfileText::Load(const std::filesystem::path& path) {
  const std::error_code ec = ReadWholeFile(path, bytes_, kMaxFileBytes);
  // A failed read leaves no bytes behind, so the body comes out empty and walking it yields no
  // lines.
  if (ec) bytes_.clear();
  const std::string_view all = bytes_;
  if (all.starts_with("\xFF\xFE")) {
    encoding_ = Encoding::Utf16;
    bodyBegin_ = 2;
    // Only whole two-byte units count: with 7 bytes, 5 follow the mark, and the body ends at 6.
    bodyEnd_ = all.size() - (all.size() - bodyBegin_) % 2;
    for (std::size_t i = bodyBegin_; i < bodyEnd_; i += 2) {
      if (UnitAt(i) == 0) {
        bodyEnd_ = i;
        break;
      }
    }
  } else {
    encoding_ = all.starts_with("\xEF\xBB\xBF") ? Encoding::Utf8 : Encoding::Ansi;
    bodyBegin_ = encoding_ == Encoding::Utf8 ? 3 : 0;
    bodyEnd_ = std::min(all.find('\0', bodyBegin_), all.size());
  }
  return ec ? ReadError(ec) : ERROR_SUCCESS;
}

Span ProfileText::LineAt(std::size_t begin) const {
  std::size_t end = begin;
  if (encoding_ == Encoding::Utf16) {
    while (end < bodyEnd_ && UnitAt(end) != u'\n' && UnitAt(end) != u'\r') end += 2;
  } else {
    // memchr: reads skip through large files line by line.
    const char* from = bytes_.data() + begin;
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', bodyEnd_ - begin));
    const std::size_t limit = lf ? static_cast<std::size_t>(lf - from) : bodyEnd_ - begin;
    // The search for CR stops at the LF already found. In "ab\r\ncd" the LF is at 3 and the CR at
    // 2, so the text ends at 2 and the next line starts at 4.
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', limit));
    end = begin + (cr ? static_cast<std::size_t>(cr - from) : limit);
  }
  const std::size_t w = UnitSize();
  std::size_t next = end;
  // CR LF counts as one break; taken as two, it would add an empty line and shift the line
  // indices.
  if (next < bodyEnd_) next += (UnitAt(next) == u'\r' && next + w < bodyEnd_ && UnitAt(next + w) == u'\n') ? 2 * w : w;
  return {begin, end, next};
}

std::u16string ProfileText::Decode(const Span& span) const {
  const std::string_view raw = std::string_view(bytes_).substr(span.begin, span.end - span.begin);
  switch (encoding_) {
    case Encoding::Ansi:
      return AnsiToWide(raw);
    case Encoding::Utf8:
      return Utf8ToWide(raw);
    case Encoding::Utf16:
      break;
  }
  std::u16string text(raw.size() / 2, u'\0');
  std::memcpy(text.data(), raw.data(), text.size() * sizeof(char16_t));
  return text;
}

std::string ProfileText::Encode(Text text) const {
  switch (encoding_) {
    case Encoding::Ansi:
      return WideToAnsi(text);
    case Encoding::Utf8:
      return WideToUtf8(text);
    case Encoding::Utf16:
      break;
  }
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

std::string ProfileText::LineEnd() const {
  for (std::size_t at = bodyBegin_; at < bodyEnd_;) {
    const Span span = LineAt(at);
    // The span from `end` to `next` is the break itself, already in the file's encoding, so it
    // needs no Encode.
    if (span.end != span.next) return bytes_.substr(span.end, span.next - span.end);
    at = span.next;
  }
  return Encode(u"\r\n");
}

}  // namespace platform::profile
