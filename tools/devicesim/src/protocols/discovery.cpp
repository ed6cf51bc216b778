// The answer to the search agent's discovery probe.
#include "devicesim/discovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "devicesim/simulator.h"
#include "searchagent/discovery_wire.h"

namespace devicesim {

DiscoveryResponder::DiscoveryResponder(Device& device, DiscoveryOptions options)
    : device_(device), options_(std::move(options)) {}

DiscoveryResponder::~DiscoveryResponder() { Stop(); }

// Opens the socket, then the wake pipe, then the thread, because Serve() polls both descriptors
// from its first turn. A second call without Stop() in between throws. A failed bind or pipe
// closes the socket and sets it back to -1, so the call can be repeated.
void DiscoveryResponder::Start() {
  if (thread_.joinable()) throw std::logic_error("the discovery responder is already started");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options_.port);
  if (!IsLoopbackAddress(options_.address) || inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1)
    throw std::runtime_error("\"" + options_.address + "\" is not a numeric IPv4 loopback address");
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw std::runtime_error(std::string("discovery socket: ") + std::strerror(errno));
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(socket_);
    socket_ = -1;
    throw std::runtime_error("cannot bind " + options_.address + ":" + std::to_string(options_.port) + ": " + reason);
  }
  // Reads the bound address back: with options_.port at 0 the kernel picks the port, and port_
  // must hold the one really in use.
  socklen_t length = sizeof address;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (::pipe2(wake_, O_CLOEXEC) != 0) {
    ::close(socket_);
    socket_ = -1;
    throw std::runtime_error(std::string("discovery pipe: ") + std::strerror(errno));
  }
  thread_ = std::thread([this] { Serve(); });
}

// Can be called repeatedly, since descriptors at -1 are skipped. The byte in the pipe ends the
// endless poll in Serve(), and the descriptors are closed only after the join, or the thread could
// poll numbers already closed or reused.
void DiscoveryResponder::Stop() {
  if (thread_.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &stop, 1);
    thread_.join();
  }
  for (int* fd : {&socket_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void DiscoveryResponder::Serve() {
  // One byte more than the largest datagram: recvfrom cuts a longer one to the buffer, so it shows
  // a length of kMaxDatagram + 1 instead of passing for one of exactly kMaxDatagram.
  char buffer[findhawk_discovery::kMaxDatagram + 1];
  while (true) {
    pollfd waiting[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the socket, so a stop request wins over probes still waiting.
    if (waiting[1].revents) return;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length =
        ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0) continue;
    const std::optional<std::string> nonce =
        findhawk_discovery::ParseProbe(std::string_view(buffer, static_cast<std::size_t>(length)));
    if (!nonce) continue;
    const std::string answer = device_.Read([&](const DeviceState& state) {
      findhawk_discovery::DeviceAnswer device;
      // An identity without an address of its own is announced under the loopback address the
      // responder is bound to.
      device.ipv4 = state.identity.ipAddress.empty() ? options_.address : state.identity.ipAddress;
      device.ipv6 = state.Setting(kIpv6AddressSetting);
      device.machineName = state.identity.name;
      device.netbiosName = state.Setting(kNetbiosNameSetting);
      device.romVersion = state.identity.romVersion;
      device.http = options_.httpPort;
      device.https = options_.httpsPort;
      return findhawk_discovery::MakeAnswer(*nonce, device);
    });
    if (::sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength) >= 0)
      ++answered_;
  }
}

}  // namespace devicesim
