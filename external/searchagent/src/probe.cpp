/*
 * Sends one probe with a shared nonce to each address, then collects answers on the same socket
 * until the deadline or until each probed address has answered. Two sets of addresses control the
 * wait, while the devices are kept in a map under the IPv4 address they state. Problems with
 * single addresses or datagrams are recorded and skipped; only a missing socket or no successful
 * send ends the search early, with `sent` false.
 */
#include "probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "tavfhawk/findhawk_file.h"

namespace {

// Owns the descriptor, so each return from RunProbe closes it; copying is deleted because a copy
// would close it twice.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::uint32_t HostOrder(const std::string& address) {
  in_addr parsed{};
  inet_pton(AF_INET, address.c_str(), &parsed);
  return ntohl(parsed.s_addr);
}

}  // namespace

ProbeResult RunProbe(const ProbeRequest& request) {
  ProbeResult result;
  Socket socket;
  if (socket.fd() < 0) {
    result.problems.push_back(std::string("socket: ") + std::strerror(errno));
    return result;
  }
  // Without this option the system refuses to send to a broadcast address.
  const int on = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  const auto sendSeconds = std::chrono::duration_cast<std::chrono::seconds>(request.sendTimeout);
  const timeval sendTimeout{static_cast<time_t>(sendSeconds.count()), 0};
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

  const std::string nonce = findhawk_discovery::MakeNonce();
  const std::string probe = findhawk_discovery::MakeProbe(nonce);
  std::set<std::uint32_t> targets;
  for (const std::string& address : request.addresses) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(request.port);
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
      result.problems.push_back("not an IPv4 address: " + address);
      continue;
    }
    if (::sendto(socket.fd(), probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
      result.problems.push_back("cannot send to " + address + ": " + std::strerror(errno));
      continue;
    }
    result.sent = true;
    targets.insert(ntohl(to.sin_addr.s_addr));
  }
  if (!result.sent) return result;

  std::map<std::uint32_t, findhawk_discovery::DeviceAnswer> devices;
  std::set<std::uint32_t> answered;  // targets that answered from their own address
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  // One byte more than allowed, so that an oversized datagram arrives as 1025 bytes and is refused
  // instead of passing as a cut one.
  char buffer[findhawk_discovery::kMaxDatagram + 1];
  while (answered.size() < targets.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waiting{socket.fd(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    // A signal is no reason to stop; the next round works out the remaining time anew.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length =
        ::recvfrom(socket.fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0) continue;
    std::string error;
    const std::optional<findhawk_discovery::DeviceAnswer> device =
        findhawk_discovery::ParseAnswer(std::string_view(buffer, static_cast<std::size_t>(length)), nonce, error);
    char sender[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
    if (!device) {
      result.problems.push_back(std::string("dropped a datagram from ") + sender + ": " + error);
      continue;
    }
    const std::uint32_t source = ntohl(from.sin_addr.s_addr);
    // A reply to a broadcast comes from another address than the one probed, so such a search
    // lasts until its deadline.
    if (targets.count(source)) answered.insert(source);
    // When the map is full, new addresses are ignored, but a known one may still be updated by its
    // latest answer.
    if (devices.size() < findhawk::kMaxDevices || devices.count(HostOrder(device->ipv4)))
      devices.insert_or_assign(HostOrder(device->ipv4), *device);
  }
  for (auto& [address, device] : devices) result.devices.push_back(std::move(device));
  return result;
}
