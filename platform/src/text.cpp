#include "platform/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error.h"

static_assert(std::endian::native == std::endian::little, "UTF-16 units are handed to iconv as UTF-16LE");

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

std::atomic<UINT> g_ansiCodePage{CP_UTF8};

UINT Resolve(UINT codePage) { return codePage == CP_ACP ? g_ansiCodePage.load(std::memory_order_relaxed) : codePage; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

enum class Outcome { Ok, BadCodePage, Invalid };

// ---- UTF-8, by hand: exact Unicode replacement rules, and no iconv state on the hot path.

// Decodes UTF-8; each maximal invalid subpart becomes one U+FFFD (or fails when strict).
Outcome DecodeUtf8(std::string_view in, std::u16string& out, bool strict) {
  out.reserve(out.size() + in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const auto* end = p + in.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      out.push_back(b);
      ++p;
      continue;
    }
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    }
    const unsigned char* q = p + 1;
    bool ok = need > 0;
    for (int i = 0; ok && i < need; ++i, ++q) {
      if (q >= end || *q < (i == 0 ? lo : 0x80) || *q > (i == 0 ? hi : 0xBF)) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (*q & 0x3F);
    }
    if (!ok) {
      if (strict) return Outcome::Invalid;
      out.push_back(kReplacement);
      p = q;  // past the maximal invalid subpart (at least the lead byte)
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    p = q;
  }
  return Outcome::Ok;
}

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD and is reported.
void EncodeUtf8(std::u16string_view in, std::string& out, bool* replaced) {
  out.reserve(out.size() + in.size() + in.size() / 2);
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(in[i]) || IsLowSurrogate(in[i])) {
      cp = kReplacement;
      if (replaced) *replaced = true;
    }
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// ---- Other code pages through iconv. A descriptor is not shareable across threads, so each
// thread keeps its own, opened on first use and closed when the thread ends.

class ThreadConverters {
 public:
  ~ThreadConverters() {
    for (const Entry& e : entries_) ::iconv_close(e.cd);
  }
  // The descriptor for codePage -> UTF-16LE (toWide) or back; nullptr when iconv lacks the page.
  iconv_t Get(UINT codePage, bool toWide) {
    for (const Entry& e : entries_)
      if (e.codePage == codePage && e.toWide == toWide) return e.cd;
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = toWide ? ::iconv_open("UTF-16LE", name.c_str()) : ::iconv_open(name.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    entries_.push_back({codePage, toWide, cd});
    return cd;
  }

 private:
  struct Entry {
    UINT codePage;
    bool toWide;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};

iconv_t Converter(UINT codePage, bool toWide) {
  thread_local ThreadConverters converters;
  return converters.Get(codePage, toWide);
}

// Windows maps the five bytes that 1252 leaves undefined to the C1 controls of the same value;
// iconv refuses them.
bool IsCp1252Passthrough(UINT codePage, unsigned value) {
  return codePage == 1252 && (value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D);
}

// Runs iconv over `in`, appending to `out`. Where iconv refuses the input, `replace(at, unit)`
// sets the unit that stands for the input at `at` and returns how many input bytes that covers, or
// 0 to give up (false).
template <class Unit, class Replace>
bool RunIconv(iconv_t cd, std::string_view in, std::basic_string<Unit>& out, Replace replace) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::size_t used = out.size();
  out.resize(used + in.size() + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  // One step; with no input it flushes what the converter holds back (1255 and 1258 keep a base
  // letter until they know whether a combining mark follows). False when out of room.
  const auto step = [&](bool flush) {
    char* dst = reinterpret_cast<char*>(out.data() + used);
    std::size_t dstLeft = (out.size() - used) * sizeof(Unit);
    const std::size_t r =
        flush ? ::iconv(cd, nullptr, nullptr, &dst, &dstLeft) : ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft / sizeof(Unit);
    if (r != static_cast<std::size_t>(-1) || errno != E2BIG) return true;
    out.resize(out.size() * 2 + 16);
    return false;
  };
  const auto flush = [&] {
    while (!step(true)) {
    }
  };
  while (srcLeft > 0) {
    if (!step(false) || srcLeft == 0) continue;
    if (errno != EILSEQ && errno != EINVAL) break;  // EINVAL: a sequence cut off at the end
    flush();                                        // what came before the refused input goes first
    Unit unit{};
    const std::size_t skip = replace(src, unit);
    if (skip == 0) return false;
    if (used == out.size()) out.resize(out.size() * 2 + 16);
    out[used++] = unit;
    src += skip, srcLeft -= skip;
  }
  flush();
  out.resize(used);
  return true;
}

Outcome DecodeIconv(UINT codePage, std::string_view in, std::u16string& out, bool strict) {
  iconv_t cd = Converter(codePage, true);
  if (!cd) return Outcome::BadCodePage;
  const bool ok = RunIconv(cd, in, out, [&](const char* at, char16_t& unit) -> std::size_t {
    const auto byte = static_cast<unsigned char>(*at);
    if (IsCp1252Passthrough(codePage, byte)) {
      unit = byte;
    } else if (strict) {
      return 0;
    } else {
      unit = kReplacement;
    }
    return 1;
  });
  return ok ? Outcome::Ok : Outcome::Invalid;
}

Outcome EncodeIconv(UINT codePage, std::u16string_view in, std::string& out, char defaultChar, bool* usedDefault) {
  iconv_t cd = Converter(codePage, false);
  if (!cd) return Outcome::BadCodePage;
  const std::string_view bytes(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(char16_t));
  RunIconv(cd, bytes, out, [&](const char* at, char& byte) -> std::size_t {
    const std::size_t pos = static_cast<std::size_t>(at - bytes.data()) / sizeof(char16_t);
    const char16_t unit = in[pos];
    if (IsCp1252Passthrough(codePage, unit)) {
      byte = static_cast<char>(unit);
      return sizeof(char16_t);
    }
    // A character the page lacks, or an unpaired surrogate: the default character, no best fit.
    if (usedDefault) *usedDefault = true;
    byte = defaultChar;
    const bool pair = IsHighSurrogate(unit) && pos + 1 < in.size() && IsLowSurrogate(in[pos + 1]);
    return (pair ? 2 : 1) * sizeof(char16_t);
  });
  return Outcome::Ok;
}

Outcome Decode(UINT codePage, std::string_view in, std::u16string& out, bool strict) {
  codePage = Resolve(codePage);
  if (codePage == CP_UTF8) return DecodeUtf8(in, out, strict);
  return DecodeIconv(codePage, in, out, strict);
}

Outcome Encode(UINT codePage, std::u16string_view in, std::string& out, char defaultChar, bool* usedDefault) {
  codePage = Resolve(codePage);
  if (codePage == CP_UTF8) {
    EncodeUtf8(in, out, usedDefault);
    return Outcome::Ok;
  }
  return EncodeIconv(codePage, in, out, defaultChar, usedDefault);
}

void SetErrorFor(Outcome outcome) {
  SetLastError(outcome == Outcome::Invalid ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
}

// ---- Case mapping: one table per direction over the BMP, built once from the C.UTF-8 locale.

using CaseTable = std::array<char16_t, 0x10000>;

CaseTable BuildCaseTable(bool upper) {
  CaseTable table;
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  for (std::size_t c = 0; c < table.size(); ++c) {
    const auto unit = static_cast<char16_t>(c);
    table[c] = unit;
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) continue;
    wint_t mapped = static_cast<wint_t>(c);
    if (locale) {
      mapped = upper ? ::towupper_l(mapped, locale) : ::towlower_l(mapped, locale);
    } else if (c < 0x80) {
      mapped = upper ? std::toupper(static_cast<int>(c)) : std::tolower(static_cast<int>(c));
    }
    // A simple mapping that leaves the BMP is no mapping for a single unit.
    if (mapped <= 0xFFFF) table[c] = static_cast<char16_t>(mapped);
  }
  if (locale) ::freelocale(locale);
  return table;
}

const CaseTable& UpperTable() {
  static const CaseTable table = BuildCaseTable(true);
  return table;
}

const CaseTable& LowerTable() {
  static const CaseTable table = BuildCaseTable(false);
  return table;
}

std::u16string MapCase(std::u16string_view text, const CaseTable& table) {
  std::u16string out(text);
  for (char16_t& c : out) c = table[c];
  return out;
}

}  // namespace

UINT GetAnsiCodePage() { return g_ansiCodePage.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(UINT codePage) {
  if (codePage == CP_ACP) return false;
  if (codePage != CP_UTF8 && (!Converter(codePage, true) || !Converter(codePage, false))) return false;
  g_ansiCodePage.store(codePage, std::memory_order_relaxed);
  return true;
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  DecodeUtf8(text, out, false);
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  EncodeUtf8(text, out, nullptr);
  return out;
}

std::u16string AnsiToWide(std::string_view text, UINT codePage) {
  std::u16string out;
  const Outcome outcome = Decode(codePage, text, out, false);
  if (outcome != Outcome::Ok) {
    SetErrorFor(outcome);
    out.clear();
  }
  return out;
}

std::string WideToAnsi(std::u16string_view text, UINT codePage, bool* usedDefaultChar) {
  std::string out;
  bool usedDefault = false;
  const Outcome outcome = Encode(codePage, text, out, '?', &usedDefault);
  if (outcome != Outcome::Ok) {
    SetErrorFor(outcome);
    out.clear();
  }
  if (usedDefaultChar) *usedDefaultChar = usedDefault;
  return out;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out, int outSize) {
  if (!text || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t size = length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  std::u16string wide;
  const Outcome outcome = Decode(codePage, {text, size}, wide, (flags & MB_ERR_INVALID_CHARS) != 0);
  if (outcome != Outcome::Ok) {
    SetErrorFor(outcome);
    return 0;
  }
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(wide.size());
  if (outSize == 0) return needed;
  if (needed > outSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* text, int length, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  // An explicit UTF-8 request takes no default character, as on Windows. CP_ACP set to UTF-8 lets
  // them pass: callers written for a single-byte ANSI page hand them in routinely.
  if (!text || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out) ||
      (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t size = length == -1 ? WideLength(text) + 1 : static_cast<std::size_t>(length);
  std::string bytes;
  bool usedDefault = false;
  const Outcome outcome = Encode(codePage, {text, size}, bytes, defaultChar ? *defaultChar : '?', &usedDefault);
  if (outcome != Outcome::Ok) {
    SetErrorFor(outcome);
    return 0;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  const int needed = static_cast<int>(bytes.size());
  if (outSize == 0) return needed;
  if (needed > outSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return needed;
}

std::size_t WideLength(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const CaseTable& upper = UpperTable();
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = upper[a[i]], y = upper[b[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::u16string ToUpper(std::u16string_view text) { return MapCase(text, UpperTable()); }

char16_t ToUpperUnit(char16_t unit) { return UpperTable()[unit]; }

std::u16string ToLower(std::u16string_view text) { return MapCase(text, LowerTable()); }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace platform
