#pragma once

// The checks of hosts, IPv4 addresses and identifiers that the command line and the port settings
// use. None raises.
#include <string>
#include <string_view>

namespace QelPortwright {

// Dotted IPv4: four decimal octets 0-255 without leading zeros.
bool is_ipv4_text(std::string_view text);
// A DNS host name: labels of 1 to 63 ASCII letters, digits, hyphens and underscores, beginning and
// ending with a letter or digit, joined by dots, 255 characters at most. A name whose last label
// is all digits is a mistyped address (192.168.1.256), not a name.
bool is_host_name_text(std::string_view text);

// An IPv4 address or a host name (tested on the ANSI form) of fewer than 49 characters.
bool is_host(const std::u16string& text);
// An IPv4 address of fewer than 16 characters.
bool is_ip_address(const std::u16string& text);
// Not empty, begins with an ASCII letter, and holds only ASCII letters, digits and `extra`.
bool is_identifier(const std::u16string& text, std::u16string_view extra);

inline constexpr std::u16string_view kQueueCharacters = u"_.";
inline constexpr std::u16string_view kPortNameCharacters = u"-_. :";

}  // namespace QelPortwright
