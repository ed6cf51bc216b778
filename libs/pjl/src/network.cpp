// This computer's name and addresses, names of other computers, and the IPv4 text checks.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bounded_copy.h"
#include "debug_log.h"
#include "export_guard.h"
#include "host_identity.h"
#include "platform/host_address.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace pjlkit {
namespace {

// The empty result covers a failed lookup. gethostname gets one byte less than the zeroed buffer,
// so even a cut name ends in a NUL.
std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

template <class Char>
bool IsDottedQuad(const Char* text, std::size_t maxDigits) {
  if (text == nullptr) return false;
  int groups = 0;
  const Char* p = text;
  while (true) {
    std::size_t digits = 0;
    while (*p >= '0' && *p <= '9') {
      ++digits;
      ++p;
    }
    if (digits == 0 || digits > maxDigits) return false;
    ++groups;
    if (*p == 0) return groups == 4;
    if (*p != '.' || groups == 4) return false;
    ++p;
  }
}

}  // namespace

// Keeps the first label of the host name, at most 15 characters: "print-server-room-12.lan"
// becomes "print-server-ro". Without a dot, find gives npos and substr keeps the whole name.
std::string ComputerName() {
  std::string name = HostName();
  name = name.substr(0, name.find('.'));
  return name.substr(0, 15);
}

std::string LocalIPv4() { return platform::FirstNonLoopbackIPv4Address(); }

}  // namespace pjlkit

using namespace pjlkit;

SUITE_EXPORT BOOL GetIPAdddress(char* out) {
  return Guarded("GetIPAdddress", FALSE, [&]() -> BOOL {
    if (out == nullptr) return FALSE;
    const std::string address = LocalIPv4();
    const bool ok = !address.empty();
    // The loopback text is written even when FALSE is returned, so a caller tells the two cases
    // apart by the result, not by the text.
    std::strcpy(out, ok ? address.c_str() : "127.0.0.1");  // a dotted IPv4 address fits 16 bytes
    return ok ? TRUE : FALSE;
  });
}

// The caller's buffer must hold 64 characters, since all of them are cleared before the lookup.
// Unlike GetIPAdddress, a missing address leaves the text empty.
SUITE_EXPORT BOOL GetIPAdddressW(WCHAR* out) {
  return Guarded("GetIPAdddressW", FALSE, [&]() -> BOOL {
    if (out == nullptr) return FALSE;
    std::memset(out, 0, 64 * sizeof(WCHAR));
    const std::string address = LocalIPv4();
    if (address.empty()) {
      debuglog::Line("GetIPAdddressW: no IPv4 address for this computer\n");
      return FALSE;
    }
    return CopyWhole<char16_t>(platform::Utf8ToWide(address), out, 64) ? TRUE : FALSE;
  });
}

SUITE_EXPORT BOOL GetPCIPAddressW(const WCHAR* computerName, WCHAR* out, DWORD characters) {
  return Guarded("GetPCIPAddressW", FALSE, [&]() -> BOOL {
    if (out == nullptr || characters == 0) return FALSE;
    out[0] = 0;
    // A null or empty name stands for this computer.
    const std::string host =
        computerName != nullptr && computerName[0] != 0 ? platform::WideToUtf8(computerName) : HostName();
    const std::string address = platform::FirstIPv4Address(host);
    return !address.empty() && CopyWhole<char16_t>(platform::Utf8ToWide(address), out, characters) ? TRUE : FALSE;
  });
}

SUITE_EXPORT BOOL IPtoPCNameW(const WCHAR* address, WCHAR* out, DWORD characters) {
  return Guarded("IPtoPCNameW", FALSE, [&]() -> BOOL {
    if (address == nullptr || out == nullptr || characters == 0) return FALSE;
    out[0] = 0;
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // inet_pton gives 0 for malformed text and 1 only for a parsed address.
    if (::inet_pton(AF_INET, platform::WideToUtf8(address).c_str(), &socketAddress.sin_addr) != 1) return FALSE;
    // With NI_NAMEREQD, an address that has no name is a failure; otherwise getnameinfo would hand
    // back the address itself as text.
    char name[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, name, sizeof name,
                      nullptr, 0, NI_NAMEREQD) != 0)
      return FALSE;
    return CopyWhole<char16_t>(platform::Utf8ToWide(name), out, characters) ? TRUE : FALSE;
  });
}

// npos sets no limit on the digits of a group, whereas ChkIPv4W takes at most three.
SUITE_EXPORT BOOL ChkIPv4(const char* text) { return IsDottedQuad(text, std::string::npos) ? TRUE : FALSE; }

SUITE_EXPORT BOOL ChkIPv4W(const WCHAR* text) { return IsDottedQuad(text, 3) ? TRUE : FALSE; }
