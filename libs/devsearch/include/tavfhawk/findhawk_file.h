#pragma once

// Findhawk.ini, the file the library and the search agent share: the search settings, the
// devices of the last search and the user's last choice. Every reader and writer holds the
// file's named lock (FindhawkLockName) while it touches the file.
//
//   [Application]  SendPort, ReceivePort, SendTimeout, ReceiveTimeout, InputAddress
//   [Address<n>]   Status, IPv4, IPv6, MachineName, NetBIOSName, RomVersion, HTTP, HTTPS
//
// The detected devices are Address0, Address1, ... up to the first whose Status lacks
// kStatusDevice.
#include <cstdint>
#include <string>
#include <string_view>

namespace findhawk {

inline constexpr char16_t kFileName[] = u"Findhawk.ini";
inline constexpr char16_t kWorkingSubfolder[] = u"Pellan/Findhawk";

inline constexpr char16_t kApplicationSection[] = u"Application";
inline constexpr char16_t kSendPortKey[] = u"SendPort";
inline constexpr char16_t kReceivePortKey[] = u"ReceivePort";
inline constexpr char16_t kSendTimeoutKey[] = u"SendTimeout";
inline constexpr char16_t kReceiveTimeoutKey[] = u"ReceiveTimeout";
inline constexpr char16_t kInputAddressKey[] = u"InputAddress";

inline constexpr char16_t kAddressSectionPrefix[] = u"Address";
inline constexpr char16_t kStatusKey[] = u"Status";
inline constexpr char16_t kIPv4Key[] = u"IPv4";
inline constexpr char16_t kIPv6Key[] = u"IPv6";
inline constexpr char16_t kMachineNameKey[] = u"MachineName";
inline constexpr char16_t kNetBIOSNameKey[] = u"NetBIOSName";
inline constexpr char16_t kRomVersionKey[] = u"RomVersion";
inline constexpr char16_t kHttpKey[] = u"HTTP";
inline constexpr char16_t kHttpsKey[] = u"HTTPS";

inline constexpr unsigned kStatusDevice = 0x1;    // the entry holds a device
inline constexpr unsigned kStatusSelected = 0x2;  // the entry is the user's last choice

inline constexpr std::uint16_t kDefaultPort = 61000;
inline constexpr int kDefaultTimeout = 4;  // seconds
inline constexpr int kMinTimeout = 1;
inline constexpr int kMaxTimeout = 60;

// Buffer sizes (characters, terminator included) of the texts of one entry.
inline constexpr unsigned kIPv4Chars = 16;
inline constexpr unsigned kIPv6Chars = 40;
inline constexpr unsigned kMachineNameChars = 41;
inline constexpr unsigned kNetBIOSNameChars = 16;
inline constexpr unsigned kRomVersionChars = 17;

// Readers stop after this many entries, so a damaged file cannot make them read without end.
inline constexpr unsigned kMaxDevices = 256;

// "Address" followed by the decimal index.
inline std::u16string AddressSection(unsigned index) {
  std::u16string section = kAddressSectionPrefix;
  for (char c : std::to_string(index)) section += static_cast<char16_t>(c);
  return section;
}

// The name of the file's lock: its path without ':', '\', '/', '.' and blanks, so every process
// that names the same file takes the same lock.
inline std::string FindhawkLockName(std::string_view filePath) {
  std::string name;
  for (char c : filePath)
    if (c != ':' && c != '\\' && c != '/' && c != '.' && c != ' ') name += c;
  return name;
}

// Exit codes of the search agent that the library knows; any other one is passed on as the
// error of the call.
inline constexpr int kAgentSuccess = 0;
inline constexpr int kAgentCancelled = 1;
inline constexpr int kAgentCommunicationFailed = 2;
inline constexpr int kAgentFailed = 3;
inline constexpr int kAgentMemoryOrFile = 4;

}  // namespace findhawk
