#pragma once

// The expectation of tests that need this machine's own IPv4 address, read from the kernel's
// interface list (SIOCGIFCONF) rather than the way the code under test reads it.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform_testing {

// The first IPv4 address of an interface that is up and not loopback, in the kernel's order; the
// first loopback one when there is no other; empty when there is none.
inline std::string FirstNonLoopbackIPv4ByIoctl() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return {};
  std::vector<ifreq> requests(256);
  ifconf list{};
  list.ifc_len = static_cast<int>(requests.size() * sizeof(ifreq));
  list.ifc_req = requests.data();
  std::string loopback, found;
  if (::ioctl(fd, SIOCGIFCONF, &list) == 0) {
    for (std::size_t i = 0; found.empty() && i < static_cast<std::size_t>(list.ifc_len) / sizeof(ifreq); ++i) {
      ifreq request = requests[i];
      if (request.ifr_addr.sa_family != AF_INET) continue;
      const in_addr address = reinterpret_cast<const sockaddr_in*>(&request.ifr_addr)->sin_addr;
      if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0 || (request.ifr_flags & IFF_UP) == 0) continue;
      char dotted[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
      const bool isLoopback = (request.ifr_flags & IFF_LOOPBACK) != 0 || (ntohl(address.s_addr) >> 24) == 127;
      if (!isLoopback) {
        found = dotted;
      } else if (loopback.empty()) {
        loopback = dotted;
      }
    }
  }
  ::close(fd);
  return found.empty() ? loopback : found;
}

}  // namespace platform_testing
