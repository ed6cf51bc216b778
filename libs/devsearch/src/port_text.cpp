/*
 * Parses a port by accumulating digits, refusing any other character after the sign.
 */
#include "port_text.h"

std::optional<WORD> ParsePortText(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  unsigned long value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - u'0');
    if (value > 65535) return std::nullopt;  // stops long texts from overflowing
  }
  // A minus is accepted by the syntax but refused here: "+80" gives 80, "-80" and "0" give
  // nothing.
  if (negative || value < 1) return std::nullopt;
  return static_cast<WORD>(value);
}
