#pragma once

// The IPv4 address of a host named by a name or a dotted address, as the system's resolver (hosts
// file, DNS) gives it, and this machine's own address on the network.
#include <netinet/in.h>

#include <string>
#include <string_view>

#include "platform/export.h"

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

}  // namespace platform
