/*
 * Checks text by shape alone: no name is resolved and no address is contacted. The narrow checks
 * split at dots and hand each piece to a label or octet test; the wide ones add a length limit and
 * convert to ANSI first.
 */
#include "host_checks.h"

#include "platform/text.h"

namespace QelPortwright {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAlnum(char c) { return IsDigit(c) || IsLetter(static_cast<unsigned char>(c)); }

bool IsOctet(std::string_view octet) {
  if (octet.empty() || octet.size() > 3) return false;
  for (char c : octet)
    if (!IsDigit(c)) return false;
  // A lone 0 passes but 01 does not. At most three digits reach stoi, so it cannot overflow or
  // throw.
  if (octet.size() > 1 && octet[0] == '0') return false;
  return std::stoi(std::string(octet)) <= 255;
}

bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  if (!IsAlnum(label.front()) || !IsAlnum(label.back())) return false;
  for (char c : label)
    if (!IsAlnum(c) && c != '-' && c != '_') return false;
  return true;
}

}  // namespace

bool is_ipv4_text(std::string_view text) {
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || !IsOctet(text.substr(0, dot))) return false;
    text.remove_prefix(dot + 1);
  }
  // Whatever follows the third dot must be one octet, so 1.2.3.4.5 fails here on "4.5".
  return IsOctet(text);
}

bool is_host_name_text(std::string_view text) {
  if (text.empty() || text.size() > 255) return false;
  std::string_view last;
  while (true) {
    const std::size_t dot = text.find('.');
    // Without a dot, substr takes the whole rest. A trailing dot leaves an empty last label, which
    // IsLabel refuses.
    last = text.substr(0, dot);
    if (!IsLabel(last)) return false;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  for (char c : last)
    if (!IsDigit(c)) return true;
  return false;
}

bool is_host(const std::u16string& text) {
  const std::string ansi = platform::WideToAnsi(text);
  return text.size() < 49 && (is_ipv4_text(ansi) || is_host_name_text(ansi));
}

// Fifteen characters is the longest dotted form, 255.255.255.255.
bool is_ip_address(const std::u16string& text) { return text.size() < 16 && is_ipv4_text(platform::WideToAnsi(text)); }

bool is_identifier(const std::u16string& text, std::u16string_view extra) {
  if (text.empty() || !IsLetter(text.front())) return false;
  for (char16_t c : text)
    if (!IsLetter(c) && !(c >= u'0' && c <= u'9') && extra.find(c) == std::u16string_view::npos) return false;
  return true;
}

}  // namespace QelPortwright
