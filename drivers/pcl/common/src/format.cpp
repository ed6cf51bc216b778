// The command formatter: a bounded writer that either writes the whole command or nothing.
#include "pclcommon/format.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace pcl {
namespace {

// Appends into the caller's buffer, always keeping room for the terminating zero.
class BoundedText {
 public:
  // The buffer stays the caller's. Only Finish() writes the terminating zero, so a run of Put
  // calls has to end with it before the text is read.
  BoundedText(char* output, std::size_t capacity) : output_(output), capacity_(capacity) {}

  // With a capacity of 4, three characters are stored and the fourth sets the overflow flag. The
  // length stops growing at that point, so later characters are refused as well, and a capacity of
  // 0 refuses the first one.
  void Put(char c) {
    if (length_ + 1 < capacity_) {
      output_[length_++] = c;
    } else {
      overflow_ = true;
    }
  }
  void Put(const char* text) {
    for (; *text != '\0'; ++text) Put(*text);
  }
  void PutUnsigned(std::uint32_t value) {
    // Ten digits hold the largest 32-bit value, 4294967295. They come out lowest first and are put
    // in reverse; the do loop runs once even for 0, which gives "0".
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) Put(digits[--n]);
  }
  void PutSigned(std::int32_t value) {
    if (value < 0) {
      Put('-');
      // Negating in unsigned arithmetic keeps the lowest value defined: -2147483648 becomes
      // 2147483648, which has no signed 32-bit form.
      PutUnsigned(0u - static_cast<std::uint32_t>(value));
    } else {
      PutUnsigned(static_cast<std::uint32_t>(value));
    }
  }
  void PutHex(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    int n = 0;
    do {
      digits[n++] = kDigits[value & 0xF];
      value >>= 4;
    } while (value != 0);
    // Pads to at least two digits: 0xA gives "0A" and 0 gives "00", while 0x1F3 stays "1F3".
    if (n < 2) digits[n++] = '0';
    while (n > 0) Put(digits[--n]);
  }
  // Signed 24.8 fixed point: the integer part, then up to three decimals of the rounded fraction.
  void PutFixed(std::uint32_t bits) {
    std::uint32_t value = bits;
    if (static_cast<std::int32_t>(bits) < 0) {
      Put('-');
      value = 0u - bits;
    }
    PutUnsigned(value >> 8);
    std::uint32_t fraction = value & 0xFF;
    if (fraction == 0) return;
    Put('.');
    // Thousandths, rounded half up: a fraction of 128 gives 50000, then 500. The largest fraction,
    // 255, gives 996, so rounding never carries into the integer part already written.
    std::uint32_t rest = (fraction * 100000 / 256 + 50) / 100;
    // Stops when nothing is left, which drops trailing zeros: 500 writes "5", so bits of 0x180
    // read "1.5". Leading zeros stay, as 4 writes "004".
    for (std::uint32_t place = 100; place != 0 && rest != 0; place /= 10) {
      Put(static_cast<char>('0' + rest / place));
      rest %= place;
    }
  }

  int Finish(bool failed) {
    // With no capacity there is not even room for the terminating zero, so the buffer is left
    // untouched.
    if (capacity_ == 0) return -1;
    // Any failure empties the text, so a caller that ignores the -1 sends nothing rather than half
    // a command.
    if (failed || overflow_) {
      output_[0] = '\0';
      return -1;
    }
    output_[length_] = '\0';
    return static_cast<int>(length_);
  }

 private:
  char* output_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool overflow_ = false;
};

}  // namespace

int FormatPclCommand(char* output, std::size_t capacity, const char* tmpl, std::span<const PclValue> values) {
  // A null argument gives 0 and leaves the buffer as it was, while a command that doesn't fit or
  // lacks values gives -1. A caller that needs a command should therefore test for a length above
  // 0.
  if (output == nullptr || tmpl == nullptr) return 0;
  BoundedText text(output, capacity);
  std::size_t next = 0;
  bool shortList = false;
  for (const char* p = tmpl; *p != '\0'; ++p) {
    if (*p != '%') {
      text.Put(*p);
      continue;
    }
    const char conversion = *++p;
    // A lone '%' at the end is dropped and the text before it stands. This test also has to come
    // before strchr, which would find the terminating zero in its list.
    if (conversion == '\0') break;
    // An unknown conversion writes its own character and takes no value, so "%%" gives "%". Widths
    // are not parsed either: "%5d" writes "5d".
    if (std::strchr("dluXxcsbf", conversion) == nullptr) {
      text.Put(conversion);
      continue;
    }
    // Too few values fail the whole command through Finish(); surplus values are ignored.
    if (next == values.size()) {
      shortList = true;
      break;
    }
    const PclValue& value = values[next++];
    switch (conversion) {
      case 'd':
      case 'l':
        text.PutSigned(static_cast<std::int32_t>(value.bits));
        break;
      case 'u':
        text.PutUnsigned(value.bits);
        break;
      case 'X':
      case 'x':
        text.PutHex(value.bits);
        break;
      case 'c':
        text.Put(static_cast<char>(value.bits & 0xFF));
        break;
      case 's':
        // A null text writes nothing but has still used up its value, so the following conversions
        // keep their places.
        if (value.text != nullptr) text.Put(value.text);
        break;
      case 'b':
        text.Put(value.bits != 0 ? "true" : "false");
        break;
      case 'f':
        text.PutFixed(value.bits);
        break;
    }
  }
  return text.Finish(shortList);
}

// Places a decimal point in the digits of an integer: 12345 with 2 decimals gives "123.45", and 5
// with 3 decimals gives "0.005". Negative decimals count as 0. The result is the length, or -1
// when the text doesn't fit.
int FormatDecimalFraction(std::uint32_t value, char* output, std::size_t capacity, int decimals) {
  if (output == nullptr) return -1;
  const std::string digits = std::to_string(value);
  const std::size_t n = digits.size();
  const std::size_t d = decimals < 0 ? 0 : static_cast<std::size_t>(decimals);
  std::string result;
  if (d < n) {
    result = digits.substr(0, n - d) + '.' + digits.substr(n - d);
  } else {
    // Reached when there are no more digits than decimals; zeros fill the gap after the point, two
    // of them for 5 with 3 decimals.
    result = "0." + std::string(d - n, '0') + digits;
  }
  BoundedText text(output, capacity);
  text.Put(result.c_str());
  return text.Finish(false);
}

// Scales a length by the transform's diagonal, blending from the vertical factor at angle 0 to the
// horizontal one at 90. With a vertical factor of 2 and a horizontal one of 1, a length of 100
// becomes 200 at 0, 150 at 45 and 100 at 90.
int ScaleByTransform(int length, XFORMOBJ* transform, int angle) {
  double factor = 1.0;
  XFORML matrix{};
  if (transform != nullptr) {
    const ULONG kind = XFORMOBJ_iGetXform(transform, &matrix);
    // Other kinds of transform, like a null one, leave the factor at 1.
    if (kind == GX_SCALE || kind == GX_GENERAL) {
      const double vertical = std::fabs(matrix.eM22);
      const double horizontal = std::fabs(matrix.eM11);
      factor = vertical + (static_cast<double>(angle) / 90.0) * (horizontal - vertical);
    }
  }
  const double scaled = std::trunc(static_cast<double>(length) * factor);
  // The result is at least 1, so a small, zero or negative length doesn't vanish.
  return scaled < 1.0 ? 1 : static_cast<int>(scaled);
}

WCHAR* ToWide(WCHAR* output, std::size_t capacity, const char* text) {
  if (output == nullptr || text == nullptr) return nullptr;
  const std::u16string wide = platform::AnsiToWide(text);
  // The converted text fits whole with its terminating zero or the call returns null with the
  // buffer untouched; it is never cut short.
  if (wide.size() + 1 > capacity) return nullptr;
  std::memcpy(output, wide.data(), wide.size() * sizeof(WCHAR));
  output[wide.size()] = 0;
  return output;
}

char* ToNarrow(char* output, std::size_t capacity, const WCHAR* text) {
  if (output == nullptr || text == nullptr) return nullptr;
  const std::string narrow = platform::WideToAnsi(std::u16string_view(text));
  if (narrow.size() + 1 > capacity) return nullptr;
  std::memcpy(output, narrow.data(), narrow.size());
  output[narrow.size()] = '\0';
  return output;
}

void CopyWideBounded(WCHAR* output, const WCHAR* text, std::size_t capacity) {
  if (output == nullptr || text == nullptr || capacity == 0) return;
  std::size_t i = 0;
  // Unlike ToWide, this cuts a long text: with a capacity of 4, "ABCDE" leaves "ABC" and a zero.
  for (; i + 1 < capacity && text[i] != 0; ++i) output[i] = text[i];
  // Clears the whole remainder, not just one terminator, so no old contents stay in a fixed-size
  // field.
  for (; i < capacity; ++i) output[i] = 0;
}

// Maps a Windows character set to its ANSI code page. Only the low byte counts, so 0x180 is read
// as 128 and gives 932; a set not listed falls back to 1252.
UINT CharsetToCodePage(UINT charset) {
  switch (charset & 0xFF) {
    case 2:
      return 42;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    default:
      return 1252;
  }
}

}  // namespace pcl
