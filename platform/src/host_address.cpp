/*
 * Resolves host names, turns socket addresses into text and reports the machine's own address and
 * name. Resolver functions return 0 or an EAI code, while the text functions return an empty
 * string on failure. The resolver with a timeout tries the host as a numeric address first and
 * only then starts a thread, sharing a locked record with it. The computer name call follows the
 * Windows convention of a size that is both input and output.
 */
#include "platform/host_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/error.h"
#include "platform/text.h"

namespace platform {
namespace {

// A NUL inside the view would cut the C string short and look up a different name.
bool Unusable(std::string_view host) { return host.empty() || host.find('\0') != std::string_view::npos; }

int Lookup(const std::string& host, const std::string& port, int flags, std::vector<SocketAddress>& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is always digits here, so the service database is not consulted.
  hints.ai_flags = flags | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found)) return error;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    // Skips an address that would overrun the fixed storage it is copied into.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  // Tests the whole output list, so callers pass it in empty.
  return addresses.empty() ? EAI_NONAME : 0;
}

// A name lookup on a thread of its own, which outlives a caller that stops waiting.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable done;
  // The wait tests this flag, so neither a spurious wakeup nor a lookup that ends before the wait
  // begins is misread.
  bool finished = false;
  int error = 0;
  std::vector<SocketAddress> addresses;
};

}  // namespace

int ResolveFirstIPv4(std::string_view host, in_addr& address) {
  if (Unusable(host)) return EAI_NONAME;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int error = ::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found);
  if (error != 0) return error;
  // Only the first result is used; address stays untouched on every error path.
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
    // An interface may have no address at all, so the null test must come before the family is
    // read.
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
  // A loopback address is the fallback when no other is up; with neither, the result is empty.
  return found.empty() ? loopback : found;
}

std::string NumericHost(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  else if (address.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  return text;
}

std::uint16_t AddressPort(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  return 0;
}

std::string EndpointText(const sockaddr_storage& address) {
  const std::string host = NumericHost(address);
  return (address.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(AddressPort(address));
}

int ResolveHostAddresses(std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout,
                         std::vector<SocketAddress>& addresses) {
  addresses.clear();
  if (Unusable(host)) return EAI_NONAME;
  const std::string name(host), service = std::to_string(port);
  // A literal address needs no name server, so it is answered here without a thread or a wait.
  if (Lookup(name, service, AI_NUMERICHOST, addresses) == 0) return 0;
  addresses.clear();
  // Shared ownership keeps the record alive for whichever side finishes last; the thread also gets
  // its own copies of both texts.
  auto pending = std::make_shared<PendingLookup>();
  try {
    std::thread([pending, name, service] {
      std::vector<SocketAddress> found;
      const int error = Lookup(name, service, 0, found);
      // The lock is taken only after the slow lookup, so it never holds up the waiting caller
      // beyond its timeout.
      std::lock_guard lock(pending->mutex);
      pending->error = error;
      pending->addresses = std::move(found);
      pending->finished = true;
      pending->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // The thread could not be started.
    return EAI_MEMORY;
  }
  std::unique_lock lock(pending->mutex);
  // On timeout the thread runs on and its late result is dropped with the record.
  if (!pending->done.wait_for(lock, timeout, [&] { return pending->finished; })) return EAI_AGAIN;
  addresses = std::move(pending->addresses);
  return pending->error;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // The last byte stays zero, because a truncated host name may come back without a terminator.
  if (::gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
  const std::u16string name = Utf8ToWide(host);
  // The size must leave room for the terminator: a four-letter name needs 5. A short buffer gets 5
  // back, while success reports 4, without the terminator.
  if (buffer == nullptr || *size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

}  // namespace platform
