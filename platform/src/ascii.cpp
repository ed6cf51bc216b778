/*
 * Trims, compares, changes the case of and cleans text one byte at a time. Case and control tests
 * look at ASCII values only, so the locale plays no part and UTF-8 bytes from 0x80 up pass
 * unchanged.
 */
#include "platform/ascii.h"

#include <algorithm>

namespace platform {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view AsciiTrim(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // Empty text and text of nothing but blanks end here; the length below needs a character to
  // keep.
  if (first == std::string_view::npos) return {};
  // With blanks of " ", "  ab " has first 2 and last 3, so 2 characters remain.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string AsciiToLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

std::string AsciiToUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Upper);
  return out;
}

bool AsciiEqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool AsciiStartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool AsciiHasControl(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
  // control characters.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string AsciiReplaceControl(std::string_view text, char replacement) {
  std::string replaced(text);
  std::replace_if(
      replaced.begin(), replaced.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; },
      replacement);
  return replaced;
}

}  // namespace platform
