/*
 * Turns element texts into numbers and back. The parsers store a result only after the whole text
 * has passed, so a failed call leaves the caller's value alone. Values too large for 32 bits wrap
 * and are not reported.
 */
#include "number_text.h"

#include <cstdint>

namespace xwire {

bool ParseDecimalText(std::string_view text, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  // Both an empty text and a lone sign end here.
  if (i == text.size()) return false;
  std::uint32_t accumulated = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    accumulated = accumulated * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  // Unsigned negation is defined for every value: "-1" becomes 0xFFFFFFFF, which converts to -1.
  if (negative) accumulated = 0u - accumulated;
  value = static_cast<int>(accumulated);
  return true;
}

bool ParseHexText(std::string_view text, unsigned& value) {
  std::uint32_t accumulated = 0;
  std::size_t digits = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c == 'x') {
      accumulated = 0;
      digits = 0;
      continue;
    } else {
      return false;  // the scan ends before the end of the text
    }
    accumulated = accumulated * 16u + digit;
    ++digits;
  }
  // The count restarts at each "x", so "", "x" and "12x" all fail.
  if (digits == 0) return false;
  value = accumulated;
  return true;
}

std::string FormatHexText(unsigned value, int format) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // The body runs once even for 0, which therefore gives "0".
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  // The value 26 with format 0x304 is padded to "001A" and ends as "0x001A".
  const std::size_t least = static_cast<std::size_t>(format & 0xF);
  if (digits.size() < least) digits.insert(0, least - digits.size(), '0');
  if (format & 0x100) digits.insert(digits.begin(), 'x');
  if (format & 0x200) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace xwire
