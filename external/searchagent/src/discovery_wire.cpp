/*
 * Builds and parses the probe and answer datagrams as lines of text. Both directions share the two
 * head strings and the UTF-8 walk in NextCharacter: MakeAnswer passes its texts through Fit, which
 * repairs them, while ParseAnswer checks them with IsFieldText, which refuses what Fit would have
 * changed. The nonce ties the two datagrams together, since an answer is accepted only with the
 * nonce the caller passes in. No state is kept between calls.
 */
#include "searchagent/discovery_wire.h"

#include <arpa/inet.h>

#include <random>
#include <vector>

namespace findhawk_discovery {
namespace {

constexpr std::string_view kProbeHead = "FINDHAWK-PROBE 1 ";
constexpr std::string_view kAnswerHead = "FINDHAWK-ANSWER 1 ";

// Upper-case digits are refused too, so a nonce has one spelling and can be compared as plain
// text.
bool IsNonce(std::string_view text) {
  if (text.size() != kNonceDigits) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// One UTF-8 character at `at`: its byte count and its UTF-16 units, or nothing when invalid.
struct Character {
  std::size_t bytes;
  std::size_t units;
  char32_t code;
};
// The high bits of the lead byte give the length, and each following byte adds six bits: C3 A9
// starts with 3 and becomes 3 * 64 + 0x29 = 0xE9. `at` must be below text.size(), because the lead
// is read without a check.
std::optional<Character> NextCharacter(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) return Character{1, 1, lead};
  if ((lead & 0xE0) == 0xC0)
    length = 2, code = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0)
    length = 3, code = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0)
    length = 4, code = lead & 0x07;
  else
    return std::nullopt;
  // A character cut off by the end of the text is invalid; the check also keeps the loop below
  // inside the view.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // The smallest code each length may hold, indexed by byte count. C0 80 decodes to 0, which is
  // below 0x80, so this overlong form is refused.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  // Codes from 0x10000 up take a surrogate pair in UTF-16, hence two units.
  return Character{length, code >= 0x10000 ? 2u : 1u, code};
}

bool IsControl(char32_t code) { return code < 0x20 || code == 0x7F; }

// `text` cut to `maxUnits` UTF-16 units, invalid bytes dropped, control characters as blanks.
std::string Fit(std::string_view text, std::size_t maxUnits) {
  std::string fitted;
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Character> c = NextCharacter(text, at);
    if (!c) {
      // Only one byte is skipped, so a valid character right after a stray byte is still kept.
      ++at;
      continue;
    }
    // A character that does not fit is left out whole: with 39 of 40 units used, one of two units
    // ends the text at 39.
    if (units + c->units > maxUnits) break;
    units += c->units;
    if (IsControl(c->code))
      fitted += ' ';
    else
      fitted.append(text.substr(at, c->bytes));
    at += c->bytes;
  }
  return fitted;
}

// Whether `text` is valid UTF-8 without control characters and at most `maxUnits` long.
bool IsFieldText(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Character> c = NextCharacter(text, at);
    if (!c || IsControl(c->code)) return false;
    units += c->units;
    at += c->bytes;
  }
  return units <= maxUnits;
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  // Five digits reach 99999 at most, so the sum cannot overflow. "00080" is accepted as 80.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string MakeNonce() {
  std::random_device random;
  std::string nonce;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kNonceDigits; ++i) nonce += kDigits[random() % 16];
  return nonce;
}

std::string MakeProbe(std::string_view nonce) { return std::string(kProbeHead) + std::string(nonce) + "\n"; }

std::optional<std::string> ParseProbe(std::string_view datagram) {
  // The size must be exactly 17 + 16 + 1 = 34 bytes, so nothing can follow the line end.
  if (datagram.size() != kProbeHead.size() + kNonceDigits + 1 || !datagram.starts_with(kProbeHead) ||
      datagram.back() != '\n')
    return std::nullopt;
  const std::string_view nonce = datagram.substr(kProbeHead.size(), kNonceDigits);
  if (!IsNonce(nonce)) return std::nullopt;
  return std::string(nonce);
}

// With a 16-digit nonce the answer stays well below kMaxDatagram: the texts hold at most 125 units
// of up to 3 bytes each, 375 bytes, and the rest of the lines adds at most 108.
std::string MakeAnswer(std::string_view nonce, const DeviceAnswer& device) {
  std::string answer = std::string(kAnswerHead) + std::string(nonce) + "\n";
  answer += "IPv4=" + Fit(device.ipv4, kMaxIPv4) + "\n";
  answer += "IPv6=" + Fit(device.ipv6, kMaxIPv6) + "\n";
  answer += "MachineName=" + Fit(device.machineName, kMaxMachineName) + "\n";
  answer += "NetBIOSName=" + Fit(device.netbiosName, kMaxNetBIOSName) + "\n";
  answer += "RomVersion=" + Fit(device.romVersion, kMaxRomVersion) + "\n";
  answer += "HTTP=" + std::to_string(device.http) + "\n";
  answer += "HTTPS=" + std::to_string(device.https) + "\n";
  return answer;
}

std::optional<DeviceAnswer> ParseAnswer(std::string_view datagram, std::string_view nonce, std::string& error) {
  const auto fail = [&](std::string why) -> std::optional<DeviceAnswer> {
    error = std::move(why);
    return std::nullopt;
  };
  if (datagram.size() > kMaxDatagram) return fail("answer longer than " + std::to_string(kMaxDatagram) + " bytes");
  if (!datagram.starts_with(kAnswerHead)) return fail("not an answer");
  datagram.remove_prefix(kAnswerHead.size());
  // The size is tested first, so that the byte after the nonce exists when it is read.
  if (datagram.size() < kNonceDigits + 1 || datagram[kNonceDigits] != '\n' ||
      !IsNonce(datagram.substr(0, kNonceDigits)))
    return fail("malformed answer line");
  if (datagram.substr(0, kNonceDigits) != nonce) return fail("answer to another probe");
  datagram.remove_prefix(kNonceDigits + 1);

  struct Field {
    std::string_view key;
    std::string* text;
    std::size_t maxUnits;
    std::uint16_t* port;
    bool seen;
  };
  DeviceAnswer device;
  // Each row points into `device` at either a text or a port. A field that never arrives keeps its
  // default, an empty text or port 0.
  Field fields[] = {
      {"IPv4", &device.ipv4, kMaxIPv4, nullptr, false},
      {"IPv6", &device.ipv6, kMaxIPv6, nullptr, false},
      {"MachineName", &device.machineName, kMaxMachineName, nullptr, false},
      {"NetBIOSName", &device.netbiosName, kMaxNetBIOSName, nullptr, false},
      {"RomVersion", &device.romVersion, kMaxRomVersion, nullptr, false},
      {"HTTP", nullptr, 0, &device.http, false},
      {"HTTPS", nullptr, 0, &device.https, false},
  };
  while (!datagram.empty()) {
    const std::size_t end = datagram.find('\n');
    if (end == std::string_view::npos) return fail("answer line without an end");
    const std::string_view line = datagram.substr(0, end);
    datagram.remove_prefix(end + 1);
    // Only the first '=' splits the line, so a value may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("answer line without '='");
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    for (Field& field : fields) {
      if (field.key != key) continue;
      if (field.seen) return fail("field " + std::string(key) + " given twice");
      field.seen = true;
      if (field.port) {
        const std::optional<std::uint16_t> port = ParsePort(value);
        if (!port) return fail("bad port in " + std::string(key));
        *field.port = *port;
      } else {
        if (!IsFieldText(value, field.maxUnits)) return fail("bad text in " + std::string(key));
        *field.text = std::string(value);
      }
    }
    // Keys this side does not know are left for later versions.
  }
  // This also makes the field required: without an IPv4 line the text is empty, which inet_pton
  // refuses.
  in_addr address{};
  if (inet_pton(AF_INET, device.ipv4.c_str(), &address) != 1) return fail("answer without a valid IPv4 address");
  return device;
}

}  // namespace findhawk_discovery
