#include "wide_format.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "export_guard.h"
#include "platform/export.h"
#include "platform/text.h"
#include "platform/types.h"

namespace pjlkit {
namespace {

constexpr long long kLimit = INT_MAX;

// Decimal digits at `q`; false when the number is beyond INT's range.
bool ReadNumber(const char16_t*& q, long long& value) {
  value = 0;
  for (; *q >= u'0' && *q <= u'9'; ++q) {
    value = value * 10 + (*q - u'0');
    if (value > kLimit) return false;
  }
  return true;
}

struct Conversion {
  std::string flags;      // of "-+ #0"
  long long precision;    // -1: none
  int longs = 0;          // "l" counts one, "ll" and "I64" two
  bool shortArg = false;  // "h"
  bool Has(char flag) const { return flags.find(flag) != std::string::npos; }
};

// An integer: its digits (at least `precision` of them), its sign and its "#" prefix.
long long IntegerLength(const Conversion& c, char16_t letter, va_list& args) {
  long long value = c.longs >= 2 ? va_arg(args, long long) : va_arg(args, int);
  const bool isSigned = letter == u'd' || letter == u'i';
  if (c.shortArg) value = isSigned ? static_cast<short>(value) : static_cast<unsigned short>(value);
  unsigned long long magnitude;
  long long sign = 0;
  if (isSigned) {
    magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    sign = value < 0 || c.Has('+') || c.Has(' ') ? 1 : 0;
  } else {
    magnitude = c.longs >= 2 ? static_cast<unsigned long long>(value) : static_cast<unsigned int>(value);
  }
  const unsigned base = letter == u'x' || letter == u'X' ? 16 : letter == u'o' ? 8 : 10;
  long long natural = 1;
  for (unsigned long long rest = magnitude / base; rest > 0; rest /= base) ++natural;
  long long shown = magnitude == 0 && c.precision == 0 ? 0 : std::max(natural, c.precision);
  long long prefix = 0;
  if (c.Has('#') && base == 16 && magnitude != 0) prefix = 2;
  if (c.Has('#') && base == 8 && (shown == 0 || (magnitude != 0 && shown == natural))) prefix = 1;  // a leading 0
  return shown + sign + prefix;
}

// A floating-point number: formatted for real up to a precision that shows every digit a double
// has; beyond it, each further digit is a trailing zero ("g" drops them unless "#").
long long FloatLength(const Conversion& c, char16_t letter, va_list& args) {
  const double value = va_arg(args, double);
  constexpr long long kExact = 1100;
  const long long precision = c.precision < 0 ? 6 : c.precision;
  const long long formatted = std::min(precision, kExact);
  const std::string spec = "%" + c.flags + "." + std::to_string(formatted) + static_cast<char>(letter);
  const int length = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (length < 0) return -1;
  const bool trailingZeros = letter != u'g' && letter != u'G' ? true : c.Has('#');
  const long long more = std::isfinite(value) && trailingZeros ? precision - formatted : 0;
  return length + more;
}

long long TextLength(const Conversion& c, char16_t letter, va_list& args) {
  long long length;
  if (letter == u's' && !c.shortArg) {
    const auto* s = va_arg(args, const char16_t*);
    if (s == nullptr) {
      length = 6;  // "(null)"
    } else {
      length = 0;
      while ((c.precision < 0 || length < c.precision) && s[length] != 0) ++length;
      return length;
    }
  } else {
    const auto* s = va_arg(args, const char*);
    length = s != nullptr ? static_cast<long long>(platform::AnsiToWide(s).size()) : 6;
  }
  return c.precision >= 0 ? std::min(length, c.precision) : length;
}

}  // namespace

long long CountWide(const char16_t* format, va_list caller) {
  if (format == nullptr) return 0;
  struct Arguments {  // a va_list of our own, which the helpers take by reference
    explicit Arguments(va_list from) { va_copy(list, from); }
    ~Arguments() { va_end(list); }
    va_list list;
  } own(caller);
  va_list& args = own.list;
  long long total = 0;
  for (const char16_t* p = format; *p != 0; ++p) {
    if (*p != u'%' || p[1] == u'%') {
      if (*p == u'%') ++p;
      if (++total > kLimit) return -1;
      continue;
    }
    // The conversion: flags, width, precision, length, letter.
    Conversion c;
    const char16_t* q = p + 1;
    for (; *q == u'-' || *q == u'+' || *q == u' ' || *q == u'#' || *q == u'0'; ++q)
      c.flags.push_back(static_cast<char>(*q));
    long long width = 0;
    if (*q == u'*') {
      width = va_arg(args, int);
      if (width < 0) width = -width;  // left-aligned; INT_MIN gives a width beyond the range
      ++q;
    } else if (!ReadNumber(q, width)) {
      return -1;
    }
    if (width > kLimit) return -1;
    c.precision = -1;
    if (*q == u'.') {
      ++q;
      if (*q == u'*') {
        const int precision = va_arg(args, int);
        c.precision = precision < 0 ? -1 : precision;  // a negative one counts as none
        ++q;
      } else if (!ReadNumber(q, c.precision)) {
        return -1;
      }
    }
    for (; *q == u'l' || *q == u'h' || *q == u'I' || *q == u'6' || *q == u'4' || *q == u'w'; ++q) {
      if (*q == u'l') ++c.longs;
      if (*q == u'h') c.shortArg = true;
      if (*q == u'I' && q[1] == u'6' && q[2] == u'4') {
        c.longs = 2;
        q += 2;
      }
    }
    const char16_t letter = *q;
    if (letter == 0) break;  // a format that ends inside a conversion
    long long length;
    switch (letter) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o':
        length = IntegerLength(c, letter, args);
        break;
      case u'f':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
        length = FloatLength(c, letter, args);
        break;
      case u'c':
        va_arg(args, int);
        length = 1;
        break;
      case u's':
      case u'S':
        length = TextLength(c, letter, args);
        break;
      case u'p':
        length = std::snprintf(nullptr, 0, "%p", va_arg(args, void*));
        break;
      default:  // an unknown letter is written as it stands
        length = q - p + 1;
        break;
    }
    p = q;
    if (length < 0) return -1;
    total += std::max(length, width);
    if (total > kLimit) return -1;
  }
  return total;
}

}  // namespace pjlkit

// The number of characters `format` yields with `args`; -1 beyond INT's range.
SUITE_EXPORT INT CalcPri(const WCHAR* format, va_list args) {
  return pjlkit::Guarded("CalcPri", -1, [&]() -> INT { return static_cast<INT>(pjlkit::CountWide(format, args)); });
}
