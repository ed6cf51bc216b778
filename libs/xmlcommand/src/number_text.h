#pragma once

// The element texts of numbers: signed decimal and hexadecimal, read and written.
#include <string>
#include <string_view>

namespace xwire {

// An optional sign and one or more decimal digits, nothing else; accumulated in 32 bits
// (wrapping).
bool ParseDecimalText(std::string_view text, int& value);

// Hexadecimal digits of either case; a lower-case "x" starts the number again ("0x1A" and "x1A"
// read 26, "12x34" reads 52). Needs a digit after the last "x" and nothing but digits and "x".
bool ParseHexText(std::string_view text, unsigned& value);

// Upper-case digits without leading zeros, at least (format & 0xF) of them; format 0x100 puts
// "x" in front, 0x200 a "0" before that.
std::string FormatHexText(unsigned value, int format);

}  // namespace xwire
