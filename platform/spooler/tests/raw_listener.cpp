/*
 * Plays a network printer for the tests with one accepting thread and one thread per connection.
 * Accept counts a connection and starts Serve, which picks up the current behaviour, reads the
 * bytes and stores the finished job. The mutex guards the behaviour, the counts and the lists, and
 * changed_ wakes the tests that wait on them. The stop eventfd is written once and never read
 * back, so it stays readable and ends the polls of all threads.
 */
#include "raw_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/host_address.h"

namespace spooler_testing {
namespace {

// What a device says while it prints: lines the sender must read or drop.
constexpr char kStatus[] = "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\nONLINE=TRUE\r\n\f";

}  // namespace

RawListener::RawListener(const std::string& address) {
  std::vector<platform::SocketAddress> local;
  if (platform::ResolveHostAddresses(address, 0, std::chrono::milliseconds(0), local) != 0)
    throw std::invalid_argument("not a numeric address: " + address);
  sockaddr_storage& bound = local[0].storage;
  socklen_t length = local[0].length;
  listener_ = ::socket(bound.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  // Binding to port 0 lets the system choose a free port; getsockname then overwrites `bound` with
  // the real one, which the next step reads.
  if (listener_ < 0 || stop_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&bound), length) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
    throw std::runtime_error("cannot listen on " + address + ": " + std::strerror(errno));
  port_ = platform::AddressPort(bound);
  // Started last, since Accept uses both descriptors at once.
  acceptor_ = std::thread([this] { Accept(); });
}

RawListener::~RawListener() {
  Stop();
  // Closed after Stop has joined the threads, because they poll it until they end.
  if (stop_ >= 0) ::close(stop_);
}

// Serve reads these values once as it starts, so running connections keep their behaviour.
// Clearing released_ makes a new Hold wait for its own Release.
void RawListener::SetBehaviour(Behaviour behaviour, std::size_t cutAfter) {
  std::lock_guard lock(mutex_);
  behaviour_ = behaviour;
  cutAfter_ = cutAfter;
  released_ = false;
}

void RawListener::Release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

void RawListener::Stop() {
  // A second call, such as the destructor's after a test's own Stop, ends here.
  if (listener_ < 0) return;
  const std::uint64_t one = 1;
  // Without this signal the joins below would wait forever, so a failed write aborts.
  if (::write(stop_, &one, sizeof one) != sizeof one) std::abort();
  changed_.notify_all();
  // The acceptor goes first: once it has ended, no thread can be added to connections_.
  acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    // Joined outside the lock, since Serve takes the same mutex to store its job and would
    // otherwise deadlock.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
  ::close(listener_);
  listener_ = -1;
}

std::vector<RawListener::Job> RawListener::Jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

bool RawListener::WaitForJobs(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // False when the limit passes first. The condition is checked before waiting, so jobs that ended
  // earlier count.
  return changed_.wait_for(lock, limit, [&] { return jobs_.size() >= count; });
}

std::size_t RawListener::Connections() const {
  std::lock_guard lock(mutex_);
  return connectionCount_;
}

bool RawListener::WaitForConnections(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return connectionCount_ >= count; });
}

void RawListener::Accept() {
  pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
  for (;;) {
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents) return;
    if (!(waits[0].revents & POLLIN)) continue;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int socket = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (socket < 0) continue;
    {
      std::lock_guard lock(mutex_);
      ++connectionCount_;
      // Added under the lock together with the count, so Stop finds the thread in the list.
      connections_.emplace_back([this, socket, name = platform::EndpointText(peer)] { Serve(socket, name); });
    }
    changed_.notify_all();
  }
}

bool RawListener::Wait(bool released) {
  for (;;) {
    pollfd wait{stop_, POLLIN, 0};
    // An eventfd cannot wake a condition variable, so the stop is polled without blocking and the
    // wait below lasts at most 10 ms.
    if (::poll(&wait, 1, 0) > 0) return false;
    std::unique_lock lock(mutex_);
    if (released && released_) return true;
    changed_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void RawListener::Serve(int socket, std::string peer) {
  Behaviour behaviour;
  std::size_t cutAfter;
  {
    std::lock_guard lock(mutex_);
    behaviour = behaviour_;
    cutAfter = cutAfter_;
  }
  if (behaviour == Behaviour::NeverRead || behaviour == Behaviour::CloseAtOnce) {
    if (behaviour == Behaviour::NeverRead) Wait(false);
    ::close(socket);
    return;
  }
  // The length leaves out the literal's zero. MSG_NOSIGNAL turns a sender that has gone into an
  // error instead of a SIGPIPE.
  if (behaviour == Behaviour::TalkBack &&
      ::send(socket, kStatus, sizeof kStatus - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof kStatus - 1)) {
    ::close(socket);
    return;
  }
  if (behaviour == Behaviour::Hold && !Wait(true)) {
    ::close(socket);
    return;
  }
  Job job{std::move(peer), {}, false};
  char buffer[65536];
  pollfd waits[2] = {{socket, POLLIN, 0}, {stop_, POLLIN, 0}};
  bool stopped = false;
  for (;;) {
    const int ready = ::poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if ((stopped = ready < 0 || waits[1].revents)) break;  // before the job ended
    std::size_t room = sizeof buffer;
    // With cutAfter 100000 the reads are capped at 65536 and then at what is left, at least 34464.
    // At 0 the loop ends as if the sender had finished.
    if (behaviour == Behaviour::CutShort) room = std::min(room, cutAfter - job.bytes.size());
    const ssize_t n = room == 0 ? 0 : ::recv(socket, buffer, room, 0);
    if (n < 0 && errno == EINTR) continue;
    job.reset = n < 0 && errno == ECONNRESET;
    if (n <= 0) break;
    job.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(socket);
  {
    std::lock_guard lock(mutex_);
    // A connection that closed without sending leaves no job, and neither does one ended by Stop;
    // a reset is kept even without bytes.
    if (!stopped && (!job.bytes.empty() || job.reset)) jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

}  // namespace spooler_testing
