/*
 * Implements the Windows private profile calls, which read and write INI files. A read first
 * builds an Answer, either a single value or a list, and Deliver then copies it into the caller's
 * buffer as UTF-16 or ANSI, cutting it if needed and setting the last error. A write checks its
 * texts before it hands ChangeFile a callback that edits the file. The A forms widen their
 * arguments and join the same path as the W forms, so the two differ only in conversion.
 * Throughout, a null argument means something other than an empty one, which is why texts travel
 * as optionals.
 */
#include "platform/profile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "profile_edit.h"
#include "profile_file.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

using namespace profile;
using OptionalText = std::optional<Text>;

// Keeps null apart from empty: a null key asks for a list or deletes a section, which an empty key
// does not.
OptionalText Optional(LPCWSTR text) { return text ? OptionalText(text) : std::nullopt; }

bool HasLineBreak(Text s) { return s.find_first_of(u"\r\n") != Text::npos; }

// ---- Reading

// What a read gives, before it is copied into the caller's buffer.
struct Answer {
  // Chooses which of the two below Deliver copies: `items` when true, `value` when false.
  bool list = false;
  std::u16string value;
  std::vector<std::u16string> items;
  DWORD error = ERROR_SUCCESS;  // the last error unless the copy cuts the answer
};

bool ValidFileName(const OptionalText& fileName) { return fileName && !fileName->empty(); }

std::vector<std::u16string> SectionNames(const ProfileText& text) {
  std::vector<std::u16string> names;
  std::unordered_set<std::u16string> seen;
  LineReader reader(text);
  while (reader.Next()) {
    if (!reader.IsHeader()) continue;
    const Text name = reader.Decoded().name;
    // Names are compared in upper case but listed as first written, so [Abc] followed by [ABC]
    // gives just Abc. An empty name is left out, because in the caller's buffer it would look like
    // the end of the list.
    if (!name.empty() && seen.insert(ToUpper(name)).second) names.emplace_back(name);
  }
  return names;
}

// The keys of the section, the first of duplicates only; with values as "key=value".
void ListKeys(const ProfileText& text, Text section, bool withValues, Answer& answer) {
  std::unordered_set<std::u16string> seen;
  const auto header = WalkSection(text, section, [&](LineReader& reader) {
    const Line& line = reader.Decoded();
    // Returning true keeps the walk going to the end of the section; duplicates are skipped
    // whatever their case.
    if (line.kind == Kind::Key && seen.insert(ToUpper(line.name)).second) {
      answer.items.emplace_back(line.name);
      // The value goes in as the line holds it, with its quotes, unlike in FindValue.
      if (withValues && line.hasValue) answer.items.back().append(u"=").append(line.value);
    }
    return true;
  });
  // A section that exists but has no keys gives an empty list without an error.
  if (!header) answer.error = ERROR_FILE_NOT_FOUND;
}

// The value of the first line that sets `key` in the section; nothing when the key is missing or
// has no '='.
std::optional<std::u16string> FindValue(const ProfileText& text, Text section, Text key) {
  std::optional<std::u16string> value;
  WalkSection(text, section, [&](LineReader& reader) {
    const Line& line = reader.Decoded();
    // The first line with the key ends the walk even if it has no '=', so a later duplicate that
    // has a value is not used.
    if (line.kind != Kind::Key || !SameName(line.name, key)) return true;
    if (line.hasValue) value = StripQuotes(line.value);
    return false;
  });
  return value;
}

// Loads the file and lets `read` fill the answer; a file that cannot be read reads as empty, with
// its error.
Answer Refused(bool list) {
  // `list` is kept even in a refusal, since it decides whether the empty result ends in one NUL or
  // two.
  Answer answer;
  answer.list = list;
  answer.error = ERROR_INVALID_PARAMETER;
  return answer;
}

// `read` runs even after a failed load, on a text without contents, so the caller still gets the
// default value or an empty list. The load error is stored last because it replaces the less exact
// one `read` may have set.
template <class Read>
Answer ReadFile(bool list, OptionalText fileName, Read read) {
  if (!ValidFileName(fileName)) return Refused(list);
  Answer answer;
  answer.list = list;
  ProfileText text;
  fs::path path;
  DWORD loadError = ProfilePath(*fileName, path);
  if (loadError == ERROR_SUCCESS) loadError = text.Load(path);
  read(text, answer);
  if (loadError != ERROR_SUCCESS) answer.error = loadError;
  return answer;
}

// The nulls choose the question: no section asks for the section names, whatever the key; no key
// asks for the keys of the section; with both, one value is looked up. The default serves only
// that last case, and using it also reports ERROR_FILE_NOT_FOUND.
Answer ReadString(OptionalText section, OptionalText key, OptionalText defaultValue, OptionalText fileName) {
  return ReadFile(!section || !key, fileName, [&](const ProfileText& text, Answer& answer) {
    if (!section) {
      answer.items = SectionNames(text);
    } else if (!key) {
      ListKeys(text, Trim(*section), false, answer);
    } else if (auto value = FindValue(text, Trim(*section), Trim(*key))) {
      answer.value = std::move(*value);
    } else {
      answer.value = TrimRight(defaultValue.value_or(u""));
      answer.error = ERROR_FILE_NOT_FOUND;
    }
  });
}

Answer ReadSection(OptionalText section, OptionalText fileName) {
  if (!section) return Refused(true);
  return ReadFile(true, fileName,
                  [&](const ProfileText& text, Answer& answer) { ListKeys(text, Trim(*section), true, answer); });
}

UINT ReadInt(OptionalText section, OptionalText key, INT defaultValue, OptionalText fileName) {
  // Checked here because ReadString would take a null as a request for a list.
  if (!section || !key) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<UINT>(defaultValue);
  }
  const Answer answer = ReadString(section, key, u"", fileName);
  SetLastError(answer.error);
  // A missing key and an empty value, as in "key=", both give the default. A negative default
  // comes back as its unsigned equivalent: -1 as 0xFFFFFFFF.
  return answer.value.empty() ? static_cast<UINT>(defaultValue) : ParseInt(answer.value);
}

// ---- Copying an answer into the caller's buffer, in UTF-16 (W) or the ANSI code page (A)

template <class Char>
std::basic_string<Char> Convert(Text text);

template <>
std::u16string Convert<char16_t>(Text text) {
  return std::u16string(text);
}

template <>
std::string Convert<char>(Text text) {
  return WideToAnsi(text);
}

// A high surrogate followed by a low one; a lone surrogate counts as a character by itself.
bool IsSurrogatePair(Text s, std::size_t i) {
  return i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
}

// The longest run of whole characters from the start of `text` that fits `room` units converted.
template <class Char>
std::basic_string<Char> FitPrefix(Text text, std::size_t room) {
  // Converts one character at a time, so that neither a surrogate pair nor a multibyte ANSI
  // character is split. With room for 3 units, "ab" followed by a pair stops after "ab", as 2 + 2
  // exceeds 3.
  std::basic_string<Char> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = IsSurrogatePair(text, i) ? 2 : 1;
    const auto piece = Convert<Char>(text.substr(i, n));
    if (out.size() + piece.size() > room) break;
    out += piece;
    i += n;
  }
  return out;
}

// Writes `text` at `out`, then NULs up to `fillTo`.
template <class Char>
void Put(Char* out, const std::basic_string<Char>& text, std::size_t fillTo) {
  std::copy(text.begin(), text.end(), out);
  // The max keeps the range valid when `fillTo` is less than the text's length.
  std::fill(out + text.size(), out + std::max(fillTo, text.size()), Char(0));
}

// Needs `size` of at least 1, which Deliver ensures; 0 would wrap in `size - 1`. "abcde" with size
// 4 becomes "abc" and a NUL, and returns 3. A cut answer returns size - 1 even where a whole
// character did not fit and NULs fill the gap.
template <class Char>
DWORD CopyValue(Text value, Char* out, DWORD size, bool& cut) {
  const auto text = Convert<Char>(value);
  if (text.size() < size) {
    Put(out, text, text.size() + 1);
    return static_cast<DWORD>(text.size());
  }
  cut = true;
  Put(out, FitPrefix<Char>(value, size - 1), size);
  return size - 1;
}

// Each item ends in a NUL and one more closes the list; the count returned leaves out that last
// one. "ab" and "cd" with size 10 take 7 units and return 6. With size 6, "ab" and "cde" become
// ab, NUL, c, NUL, NUL, and return 4.
template <class Char>
DWORD CopyList(const std::vector<std::u16string>& items, Char* out, DWORD size, bool& cut) {
  if (size < 2) {
    out[0] = 0;
    cut = !items.empty();
    return 0;
  }
  std::size_t pos = 0;
  for (const std::u16string& item : items) {
    const auto text = Convert<Char>(item);
    // The 2 stands for the item's own NUL and the closing one. As every stored item passed this
    // test, `pos` stays below `size` and the closing NUL has its place.
    if (pos + text.size() + 2 > size) {
      cut = true;
      const std::size_t room = size - 2 > pos ? size - 2 - pos : 0;
      Put(out + pos, FitPrefix<Char>(item, room), size - pos);
      return size - 2;
    }
    Put(out + pos, text, text.size() + 1);
    pos += text.size() + 1;
  }
  // An empty list still needs two NULs, as no item has supplied the first.
  Put(out + pos, std::basic_string<Char>(), pos == 0 ? 2 : 1);
  return static_cast<DWORD>(pos);
}

template <class Char>
DWORD Deliver(const Answer& answer, Char* out, DWORD size) {
  if (!out || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool cut = false;
  const DWORD n = answer.list ? CopyList(answer.items, out, size, cut) : CopyValue(answer.value, out, size, cut);
  // Set after the copy, so that a cut answer reports ERROR_MORE_DATA in place of any earlier
  // error.
  SetLastError(cut ? ERROR_MORE_DATA : answer.error);
  return n;
}

BOOL Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A key that reads back as itself: not empty, no line break, no '=', not taken for a section or
// a comment.
bool ValidKey(Text key) {
  return !key.empty() && !HasLineBreak(key) && key.find(u'=') == Text::npos && key.front() != u'[' &&
         key.front() != u';';
}

// Nulls choose the edit, tested from left to right: no key deletes the section, whatever the
// value; no value deletes the key; otherwise the value is set. An empty value is not null, so it
// is stored.
BOOL WriteString(OptionalText section, OptionalText key, OptionalText value, OptionalText fileName) {
  if (!section) return !key && !value ? TRUE : Refuse();  // (nullptr, nullptr, nullptr): nothing is cached
  if (!ValidFileName(fileName) || HasLineBreak(*section)) return Refuse();
  fs::path path;
  if (ProfilePath(*fileName, path) != ERROR_SUCCESS) return FALSE;
  const Text name = Trim(*section);
  if (!key) return ChangeFile(path, [&](Edit& edit) { return DeleteSection(edit, name); });
  const Text keyName = Trim(*key);
  if (!ValidKey(keyName)) return Refuse();
  if (!value) return ChangeFile(path, [&](Edit& edit) { return DeleteKey(edit, name, keyName); });
  // A line break would let the value spill into lines of its own: "1\r\n[b]" would open a section
  // b.
  if (HasLineBreak(*value)) return Refuse();
  return ChangeFile(path, [&](Edit& edit) { return SetValue(edit, name, keyName, *value); });
}

// The texts of a "a\0b\0\0" list.
std::vector<Text> SplitList(LPCWSTR list) {
  // The items are views into `list`, which must outlive them. For "a=1\0b=2\0\0", `p` stands at 0,
  // 4 and then 8, where the closing NUL ends the loop.
  std::vector<Text> items;
  for (LPCWSTR p = list; *p; p += items.back().size() + 1) items.emplace_back(p);
  return items;
}

BOOL WriteSection(OptionalText section, LPCWSTR entries, OptionalText fileName) {
  if (!section || !ValidFileName(fileName) || HasLineBreak(*section)) return Refuse();
  fs::path path;
  if (ProfilePath(*fileName, path) != ERROR_SUCCESS) return FALSE;
  const Text name = Trim(*section);
  // Null entries delete the section, whereas an empty list goes on to ReplaceSection with no
  // lines.
  if (!entries) return ChangeFile(path, [&](Edit& edit) { return DeleteSection(edit, name); });
  std::vector<std::u16string> lines;
  for (const Text item : SplitList(entries)) {
    const Text trimmed = Trim(item);
    // Each item has to pass before ChangeFile is called, so a bad one leaves the file as it was. A
    // leading '[' would be read back as the start of another section.
    if (HasLineBreak(item) || trimmed.empty() || trimmed.front() == u'[') return Refuse();
    lines.emplace_back(trimmed);
  }
  return ChangeFile(path, [&](Edit& edit) { return ReplaceSection(edit, name, lines); });
}

// ---- The A forms: texts in the ANSI code page, converted on the way in.

std::optional<std::u16string> Widen(LPCSTR text) {
  return text ? std::optional<std::u16string>(AnsiToWide(text)) : std::nullopt;
}

// The view points into the caller's string, so the A forms keep the widened texts in named
// variables until the call is over.
OptionalText View(const std::optional<std::u16string>& text) { return text ? OptionalText(*text) : std::nullopt; }

// A "a\0b\0\0" list in the ANSI code page, as a UTF-16 list with its closing NULs.
std::optional<std::u16string> WidenList(LPCSTR list) {
  if (!list) return std::nullopt;
  // Ends as the length of all items with their NULs but without the closing one: "a\0b\0\0" goes
  // 0, 2, 4.
  std::size_t n = 0;
  while (list[n]) n += std::strlen(list + n) + 1;
  // The length is passed explicitly, since a conversion from the bare pointer would stop at the
  // first NUL.
  std::u16string wide = AnsiToWide(std::string_view(list, n));
  wide.append(2, u'\0');
  return wide;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size,
                               LPCWSTR fileName) {
  return Deliver(ReadString(Optional(section), Optional(key), Optional(defaultValue), Optional(fileName)), out, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName) {
  const auto s = Widen(section), k = Widen(key), d = Widen(defaultValue), f = Widen(fileName);
  return Deliver(ReadString(View(s), View(k), View(d), View(f)), out, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  return ReadInt(Optional(section), Optional(key), defaultValue, Optional(fileName));
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  const auto s = Widen(section), k = Widen(key), f = Widen(fileName);
  return ReadInt(View(s), View(k), defaultValue, View(f));
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR fileName) {
  return Deliver(ReadSection(Optional(section), Optional(fileName)), out, size);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR fileName) {
  const auto s = Widen(section), f = Widen(fileName);
  return Deliver(ReadSection(View(s), View(f)), out, size);
}

// A null section is what makes ReadString list the section names.
DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR fileName) {
  return Deliver(ReadString(std::nullopt, std::nullopt, std::nullopt, Optional(fileName)), out, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR fileName) {
  const auto f = Widen(fileName);
  return Deliver(ReadString(std::nullopt, std::nullopt, std::nullopt, View(f)), out, size);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  return WriteString(Optional(section), Optional(key), Optional(value), Optional(fileName));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  const auto s = Widen(section), k = Widen(key), v = Widen(value), f = Widen(fileName);
  return WriteString(View(s), View(k), View(v), View(f));
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR fileName) {
  return WriteSection(Optional(section), entries, Optional(fileName));
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName) {
  const auto s = Widen(section), e = WidenList(entries), f = Widen(fileName);
  // A null list stays null here, so that it still means deleting the section.
  return WriteSection(View(s), e ? e->c_str() : nullptr, View(f));
}

}  // namespace platform
