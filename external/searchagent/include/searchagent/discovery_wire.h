#pragma once

// The discovery exchange between the search agent and a device: one UDP datagram each way.
//
//   probe  (agent -> device's search port):  "FINDHAWK-PROBE 1 <nonce>\n"
//   answer (device -> the probe's sender):   "FINDHAWK-ANSWER 1 <nonce>\n" and one "Key=Value\n"
//                                            line per field: IPv4, IPv6, MachineName,
//                                            NetBIOSName, RomVersion, HTTP, HTTPS
//
// The nonce is 16 lower-case hexadecimal digits chosen by the agent for each search; an answer
// carries the nonce of the probe it answers. Texts are UTF-8 without control characters, at most
// as long as the device record holds them; ports are decimal 0 to 65535. Both datagrams are at
// most kMaxDatagram bytes. Anything else is not an answer (or not a probe) and is dropped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace findhawk_discovery {

inline constexpr std::size_t kMaxDatagram = 1024;
inline constexpr std::size_t kNonceDigits = 16;

// Longest texts in UTF-16 units, as the device record keeps them.
inline constexpr std::size_t kMaxIPv4 = 15;
inline constexpr std::size_t kMaxIPv6 = 39;
inline constexpr std::size_t kMaxMachineName = 40;
inline constexpr std::size_t kMaxNetBIOSName = 15;
inline constexpr std::size_t kMaxRomVersion = 16;

struct DeviceAnswer {
  std::string ipv4;  // dotted IPv4 address; required
  std::string ipv6;
  std::string machineName;
  std::string netbiosName;
  std::string romVersion;
  std::uint16_t http = 0;
  std::uint16_t https = 0;
};

// A new random nonce.
std::string MakeNonce();

std::string MakeProbe(std::string_view nonce);
// The probe's nonce, or nothing for a datagram that is not a probe.
std::optional<std::string> ParseProbe(std::string_view datagram);

// The answer; texts longer than their limit are cut at a character boundary and control
// characters replaced by blanks, so the result always parses.
std::string MakeAnswer(std::string_view nonce, const DeviceAnswer& device);
// The device of an answer to the probe with `nonce`, or nothing with `error` saying why.
std::optional<DeviceAnswer> ParseAnswer(std::string_view datagram, std::string_view nonce, std::string& error);

}  // namespace findhawk_discovery
