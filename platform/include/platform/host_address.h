#pragma once

// The addresses of a host named by a name or a numeric address, as the system's resolver (hosts
// file, DNS) gives them, and this machine's own address on the network.
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

// The first IPv4 address of `host`: 0 with `address` set, or the getaddrinfo error (EAI_NONAME
// for an empty name or one that holds a NUL).
PLATFORM_API int ResolveFirstIPv4(std::string_view host, in_addr& address);

// The same in dotted form; empty when the host has no IPv4 address.
PLATFORM_API std::string FirstIPv4Address(std::string_view host);

// This machine's address as a peer on the network sees it, in dotted form: the first IPv4 address
// of an interface that is up and not loopback, in the system's order; a loopback address only
// when there is no other; empty when the machine has no IPv4 address at all.
PLATFORM_API std::string FirstNonLoopbackIPv4Address();

// One address of a host, with its port, as connect takes it.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// The numeric address of an IPv4 or IPv6 socket address, its port, and both as "address:port"
// ("[address]:port" for IPv6).
PLATFORM_API std::string NumericHost(const sockaddr_storage& address);
PLATFORM_API std::uint16_t AddressPort(const sockaddr_storage& address);
PLATFORM_API std::string EndpointText(const sockaddr_storage& address);

// Every address of `host` (a name, a dotted IPv4 or an IPv6 address) for TCP `port`, IPv6 and
// IPv4, in the resolver's order. 0 with `addresses` set, or the getaddrinfo error: EAI_NONAME for
// an empty name or one that holds a NUL, EAI_AGAIN when a name lookup takes longer than `timeout`
// (the lookup then ends on its own and its answer is dropped). Numeric addresses are not looked up.
PLATFORM_API int ResolveHostAddresses(std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout,
                                      std::vector<SocketAddress>& addresses);

// This machine's name, as the spooler's server name gives it after its two backslashes. `size`
// holds the buffer's characters; on success the name's length, else ERROR_BUFFER_OVERFLOW with
// the characters needed including the terminator.
PLATFORM_API BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

}  // namespace platform

using platform::GetComputerNameW;
