#include "export_guard.h"
#include "wide_format.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/export.h"
#include "platform/text.h"
#include "platform/types.h"

namespace pjlkit {
namespace {

// Pads `text` to the conversion's width (left-aligned with '-').
void Pad(std::u16string& out, std::u16string_view text, int width, bool left) {
  const int padding = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
  if (!left) out.append(static_cast<std::size_t>(padding), u' ');
  out.append(text);
  if (left) out.append(static_cast<std::size_t>(padding), u' ');
}

}  // namespace

std::u16string FormatWide(const char16_t* format, va_list args) {
  std::u16string out;
  if (format == nullptr) return out;
  for (const char16_t* p = format; *p != 0; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    if (p[1] == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    // Collect the conversion: flags, width, precision, length, letter.
    std::string spec = "%";
    bool left = false;
    int width = 0, precision = -1;
    const char16_t* q = p + 1;
    while (*q == u'-' || *q == u'+' || *q == u' ' || *q == u'#' || *q == u'0') {
      if (*q == u'-') left = true;
      spec.push_back(static_cast<char>(*q++));
    }
    if (*q == u'*') {
      width = va_arg(args, int);
      if (width < 0) {
        left = true;
        width = -width;
        spec.push_back('-');
      }
      spec += std::to_string(width);
      ++q;
    } else {
      while (*q >= u'0' && *q <= u'9') {
        width = width * 10 + (*q - u'0');
        spec.push_back(static_cast<char>(*q++));
      }
    }
    if (*q == u'.') {
      spec.push_back('.');
      ++q;
      precision = 0;
      if (*q == u'*') {
        precision = va_arg(args, int);
        spec += std::to_string(precision < 0 ? 0 : precision);
        ++q;
      } else {
        while (*q >= u'0' && *q <= u'9') {
          precision = precision * 10 + (*q - u'0');
          spec.push_back(static_cast<char>(*q++));
        }
      }
    }
    int longs = 0;
    bool shortArg = false;
    while (*q == u'l' || *q == u'h' || *q == u'I' || *q == u'6' || *q == u'4' || *q == u'w') {
      if (*q == u'l') ++longs;
      if (*q == u'h') shortArg = true;
      if (*q == u'I' && q[1] == u'6' && q[2] == u'4') {
        longs = 2;
        q += 2;
      }
      ++q;
    }
    const char16_t letter = *q;
    if (letter == 0) break;  // a format that ends inside a conversion
    p = q;
    char buffer[512];
    switch (letter) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        // As on Windows, "l" is 32 bits wide; "ll" and "I64" are 64.
        spec += "ll";
        spec.push_back(static_cast<char>(letter));
        long long value = longs >= 2 ? va_arg(args, long long) : va_arg(args, int);
        if (shortArg)
          value = (letter == u'd' || letter == u'i') ? static_cast<short>(value) : static_cast<unsigned short>(value);
        if (longs < 2 && !(letter == u'd' || letter == u'i')) value = static_cast<unsigned int>(value);
        std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        out += platform::Utf8ToWide(buffer);
        break;
      }
      case u'f':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        spec.push_back(static_cast<char>(letter));
        std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, double));
        out += platform::Utf8ToWide(buffer);
        break;
      }
      case u'c': {
        const char16_t c = static_cast<char16_t>(va_arg(args, int));
        Pad(out, std::u16string_view(&c, 1), width, left);
        break;
      }
      case u's':
      case u'S': {
        std::u16string text;
        if (letter == u's' && !shortArg) {
          const auto* s = va_arg(args, const char16_t*);
          text = s != nullptr ? std::u16string(s) : u"(null)";
        } else {
          const auto* s = va_arg(args, const char*);
          text = s != nullptr ? platform::AnsiToWide(s) : u"(null)";
        }
        if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text.resize(precision);
        Pad(out, text, width, left);
        break;
      }
      case u'p': {
        std::snprintf(buffer, sizeof buffer, "%p", va_arg(args, void*));
        out += platform::Utf8ToWide(buffer);
        break;
      }
      default:  // an unknown letter is written as it stands
        out += platform::Utf8ToWide(spec);
        out.push_back(letter);
        break;
    }
  }
  return out;
}

}  // namespace pjlkit

// The number of characters `format` yields with `args`.
SUITE_EXPORT INT CalcPri(const WCHAR* format, va_list args) {
  return pjlkit::Guarded("CalcPri", 0, [&]() -> INT {
    va_list copy;
    va_copy(copy, args);
    const std::u16string text = pjlkit::FormatWide(format, copy);
    va_end(copy);
    return static_cast<INT>(text.size());
  });
}
