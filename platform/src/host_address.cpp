#include "platform/host_address.h"

#include <arpa/inet.h>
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

}  // namespace platform
