#include "platform/host_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace platform {

int ResolveFirstIPv4(std::string_view host, in_addr& address) {
  if (host.empty() || host.find('\0') != std::string_view::npos) return EAI_NONAME;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int error = ::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found);
  if (error != 0) return error;
  if (!found) return EAI_NONAME;
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return 0;
}

std::string FirstIPv4Address(std::string_view host) {
  in_addr address{};
  char dotted[INET_ADDRSTRLEN] = {};
  if (ResolveFirstIPv4(host, address) != 0 || !::inet_ntop(AF_INET, &address, dotted, sizeof dotted)) return {};
  return dotted;
}

std::string FirstNonLoopbackIPv4Address() {
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return {};
  std::string loopback, found;
  for (const ifaddrs* entry = interfaces; entry != nullptr && found.empty(); entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
      continue;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    char dotted[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, dotted, sizeof dotted)) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) == 0 && (ntohl(address.s_addr) >> 24) != 127) {
      found = dotted;
    } else if (loopback.empty()) {
      loopback = dotted;
    }
  }
  ::freeifaddrs(interfaces);
  return found.empty() ? loopback : found;
}

}  // namespace platform
