/*
 * Small text helpers that trim, unquote and split fields and read numbers from them. They never
 * fail on odd input: numbers too large stop at a limit, and text without a number gives nothing or
 * 0.
 */
#include "rollout/text_fields.h"

#include <limits>

namespace rollout {
namespace {

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int DigitValue(char16_t c, int base) {
  // 99 is above any base used here, so a character that is no digit gives -1, as does "a" in base
  // 10.
  int value = 99;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::u16string_view TrimWhiteSpace(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view StripQuotes(std::u16string_view text) {
  while (!text.empty() && text.front() == u'"') text.remove_prefix(1);
  while (!text.empty() && text.back() == u'"') text.remove_suffix(1);
  return text;
}

void SplitQuoted(std::u16string_view text, char16_t separator, std::vector<std::u16string>& out) {
  if (text.empty()) return;
  std::u16string field;
  bool quoted = false;
  auto endField = [&] {
    out.emplace_back(StripQuotes(TrimWhiteSpace(field)));
    field.clear();
  };
  for (char16_t c : text) {
    // A separator inside quotes is plain text: split at semicolons, "a;b";c gives a;b and c. The
    // closing quote is dropped here, the opening one by StripQuotes.
    if (quoted) {
      if (c == u'"')
        quoted = false;
      else
        field += c;
    } else if (c == u'"') {
      quoted = true;
      field += c;
    } else if (c == separator) {
      endField();
    } else {
      field += c;
    }
  }
  endField();
}

std::optional<std::int64_t> ReadLeadingInteger(std::u16string_view text, bool hexPrefix) {
  std::size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int base = 10;
  // A hex digit must follow the prefix; "0x" alone reads as decimal 0 and stops at the x.
  if (hexPrefix && at + 1 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X') &&
      at + 2 < text.size() && DigitValue(text[at + 2], 16) >= 0) {
    base = 16;
    at += 2;
  }
  constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
  std::uint64_t value = 0;
  bool any = false;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) break;
    any = true;
    // Tested before multiplying, so the value stays at the limit instead of wrapping, and negating
    // it cannot overflow.
    value = value > (kLimit - digit) / base ? kLimit : value * base + digit;
  }
  if (!any) return std::nullopt;
  const auto magnitude = static_cast<std::int64_t>(value);
  return negative ? -magnitude : magnitude;
}

int ReadDecimal(std::u16string_view text) {
  const std::int64_t value = ReadLeadingInteger(text, false).value_or(0);
  // "3000000000" gives 2147483647.
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace rollout
