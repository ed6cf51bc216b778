/*
 * Checks the computer name, the lookup of host names and the choice of this machine's own address.
 * The lookups mix numeric addresses, localhost and a name under .invalid, which is reserved never
 * to exist. Failures are checked as closely as successes: the code returned, the size reported and
 * what is left in the output.
 */
#include "platform/host_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "platform_testing/interface_address.h"

using namespace std::string_view_literals;

// The computer's name is the host name; a buffer without room for its terminator is refused
// with the room it needs.
TEST(HostAddress, TheComputerNameIsTheHostName) {
  // The zero fill and the byte held back from gethostname keep the name terminated even if it is
  // cut.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::u16string expected = platform::Utf8ToWide(host);
  WCHAR name[256] = {};
  DWORD size = 256;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(std::u16string(name), expected);
  EXPECT_EQ(size, expected.size());
  // This is room for the characters but not for the terminator. For a name of 3 characters, size 3
  // is refused and comes back as 4, while a success reports 3.
  size = static_cast<DWORD>(expected.size());
  EXPECT_FALSE(GetComputerNameW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, expected.size() + 1);
}

TEST(HostAddress, TheFirstIPv4AddressOfANameOrDottedAddress) {
  const struct {
    std::string_view host;
    const char* address;  // empty: none
  } cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.1.2.3", "10.1.2.3"},
      {"127.1", "127.0.0.1"},  // the short forms the resolver accepts
      {"localhost", "127.0.0.1"},
      {"", ""},
      {"127.0.0.1\0evil"sv, ""},  // a NUL would cut the name short
      {"::1", ""},                // IPv6 only
      {"256.1.1.1", ""},
      {"no-such-host.invalid", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FirstIPv4Address(c.host), c.address) << c.host;
}

TEST(HostAddress, ResolvingSaysWhyItFailed) {
  in_addr address{};
  EXPECT_EQ(platform::ResolveFirstIPv4("", address), EAI_NONAME);
  // Only failure is required here, because the resolver's code can differ with the state of the
  // network.
  EXPECT_NE(platform::ResolveFirstIPv4("no-such-host.invalid", address), 0);
  ASSERT_EQ(platform::ResolveFirstIPv4("127.0.0.2", address), 0);
  EXPECT_EQ(ntohl(address.s_addr), 0x7F000002u);
}

// This machine's address for a peer to see (a job's sender): an interface's, not the host name's,
// which is loopback on most Linux machines.
TEST(HostAddress, TheFirstNonLoopbackInterfaceAddress) {
  const std::string address = platform::FirstNonLoopbackIPv4Address();
  EXPECT_EQ(address, platform_testing::FirstNonLoopbackIPv4ByIoctl());
  in_addr parsed{};
  // inet_pton answers 1 only for a well-formed address, so an empty answer fails here.
  EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
}

TEST(HostAddress, EveryAddressOfBothFamiliesWithThePort) {
  using namespace std::chrono_literals;
  std::vector<platform::SocketAddress> addresses;
  ASSERT_EQ(platform::ResolveHostAddresses("::1", 9100, 1s, addresses), 0);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(platform::EndpointText(addresses[0].storage), "[::1]:9100");
  const auto& six = reinterpret_cast<const sockaddr_in6&>(addresses[0].storage);
  EXPECT_EQ(six.sin6_family, AF_INET6);
  EXPECT_EQ(ntohs(six.sin6_port), 9100);
  EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&six.sin6_addr));

  ASSERT_EQ(platform::ResolveHostAddresses("localhost", 631, 10s, addresses), 0);
  ASSERT_FALSE(addresses.empty());
  for (const auto& address : addresses) {
    // The family decides which structure the storage holds, and so where the port is read.
    // localhost may give either family or both.
    const sa_family_t family = address.storage.ss_family;
    EXPECT_TRUE(family == AF_INET || family == AF_INET6);
    EXPECT_EQ(ntohs(family == AF_INET ? reinterpret_cast<const sockaddr_in&>(address.storage).sin_port
                                      : reinterpret_cast<const sockaddr_in6&>(address.storage).sin6_port),
              631);
  }
  // A numeric address needs no name lookup, so it must succeed even with a duration of zero.
  ASSERT_EQ(platform::ResolveHostAddresses("10.1.2.3", 80, 0s, addresses), 0);
  EXPECT_EQ(platform::EndpointText(addresses[0].storage), "10.1.2.3:80");
  EXPECT_EQ(platform::ResolveHostAddresses("", 1, 1s, addresses), EAI_NONAME);
  EXPECT_EQ(platform::ResolveHostAddresses("::1\0evil"sv, 1, 1s, addresses), EAI_NONAME);
  EXPECT_TRUE(addresses.empty());
  EXPECT_NE(platform::ResolveHostAddresses("no-such-host.invalid", 1, 10s, addresses), 0);
}
