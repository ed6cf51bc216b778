/*
 * Accepts print jobs over TCP, one connection per job, and keeps, logs and hands on what arrives.
 * Bind() must come before Start(); one acceptor thread then starts a thread per connection, where
 * Serve() collects the bytes and Keep() stores the job and calls the handlers. The mutex guards
 * the job list, the counters, the handlers and the behaviour, while a single stop event ends every
 * wait. Stop() also closes the listener, so the port must be bound again before another start.
 */
#include "devicesim/raw_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "connection_threads.h"
#include "platform/host_address.h"

namespace devicesim {
namespace {

// Clamps to what poll() takes as an int. A negative value would make it wait forever, so a
// deadline 5 ms in the past becomes 0, which returns at once.
int PollTimeout(std::chrono::milliseconds timeout) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 0x7FFFFFFF));
}

}  // namespace

struct RawPort::Running {
  // It is written once and never read, so it stays readable and wakes the acceptor and all
  // connection threads, not just the first to see it.
  int stop = -1;  // an eventfd every wait watches
  std::thread acceptor;
  ConnectionThreads connections;
};

RawPort::RawPort(RequestLog& log, RawPortLimits limits) : log_(log), limits_(limits) {}

RawPort::~RawPort() {
  Stop();
  if (listener_ >= 0) ::close(listener_);
}

std::uint16_t RawPort::Bind(const std::string& address, std::uint16_t port) {
  if (running_) throw std::logic_error("the RAW port is already started");
  if (listener_ >= 0) ::close(listener_);
  sockaddr_storage local{};
  socklen_t length = 0;
  auto& v4 = reinterpret_cast<sockaddr_in&>(local);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(local);
  if (::inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    length = sizeof v4;
  } else if (::inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    length = sizeof v6;
  } else {
    throw std::runtime_error("the RAW port needs a numeric address, not \"" + address + "\"");
  }
  listener_ = ::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      ::bind(listener_, reinterpret_cast<const sockaddr*>(&local), length) != 0 || ::listen(listener_, 16) != 0)
    throw std::runtime_error("cannot listen on RAW port " + std::to_string(port) + ": " + std::strerror(errno));
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length);
  // Taken from the socket after binding, so a request for port 0 returns the port the kernel
  // chose.
  port_ = ntohs(local.ss_family == AF_INET6 ? v6.sin6_port : v4.sin_port);
  return port_;
}

void RawPort::Start() {
  if (listener_ < 0) throw std::logic_error("the RAW port is not bound");
  if (running_) return;
  running_ = std::make_unique<Running>();
  running_->stop = ::eventfd(0, EFD_CLOEXEC);
  if (running_->stop < 0) throw std::runtime_error("cannot make the RAW port's stop event");
  running_->acceptor = std::thread([this] {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {running_->stop, POLLIN, 0}};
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
        // Counted before the limit check, so Connections() includes connections that are closed at
        // once for being too many.
        ++connections_;
      }
      if (running_->connections.Reap() >= limits_.maxConnections) {
        ::close(socket);
        continue;
      }
      running_->connections.Start([this, socket, name = platform::EndpointText(peer)] { Serve(socket, name); });
    }
  });
}

void RawPort::Stop() {
  if (!running_) return;
  const std::uint64_t one = 1;
  if (::write(running_->stop, &one, sizeof one) < 0) {
    // The event is a counter that cannot overflow here; the threads see it either way.
  }
  // The acceptor goes first because it is what starts connection threads; after its join no new
  // one can appear while JoinAll() waits. The event is closed last, since the threads poll it
  // until they end.
  running_->acceptor.join();
  running_->connections.JoinAll();
  ::close(running_->stop);
  running_.reset();
  // Closed, so that connections are refused until the port is bound again.
  ::close(listener_);
  listener_ = -1;
}

void RawPort::SetBehaviour(RawPortBehaviour behaviour) {
  std::lock_guard lock(mutex_);
  behaviour_ = behaviour;
}

void RawPort::AddJobHandler(JobHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

std::vector<ReceivedJob> RawPort::Jobs() const {
  std::lock_guard lock(mutex_);
  return {jobs_.begin(), jobs_.end()};
}

// Counts all jobs handled since construction, not those still kept, so jobs dropped from the list
// still count. Returns false when the limit passes first.
bool RawPort::WaitForJobs(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return received_.wait_for(lock, limit, [&] { return jobCount_ >= count; });
}

std::size_t RawPort::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

void RawPort::Serve(int socket, std::string peer) {
  RawPortBehaviour behaviour;
  {
    std::lock_guard lock(mutex_);
    // Copied once, so a later SetBehaviour() affects new connections only.
    behaviour = behaviour_;
  }
  const int stop = running_->stop;
  if (behaviour == RawPortBehaviour::NeverRead) {
    pollfd wait{stop, POLLIN, 0};
    // Holds the connection open without reading until Stop(), so the sender's data backs up once
    // the socket buffers are full.
    while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
  }
  if (behaviour != RawPortBehaviour::Receive) {
    ::close(socket);
    return;
  }
  ReceivedJob job;
  job.peer = std::move(peer);
  char buffer[65536];
  pollfd waits[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
  bool stopped = false;
  const auto deadline = std::chrono::steady_clock::now() + limits_.connectionDeadline;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int ready = ::poll(waits, 2, PollTimeout(std::min(limits_.idleTimeout, left)));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout ends the job but does not discard it: bytes received so far are kept, marked
    // timedOut. A stop, by contrast, drops the partial job.
    if (ready == 0) {
      job.timedOut = true;
      break;
    }
    if (ready < 0 || waits[1].revents) {
      stopped = true;
      break;
    }
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // With a limit of 100 bytes, 90 held and 30 arriving, room is 10: ten bytes are added and the
    // job is marked truncated. Reading goes on with room at 0, so the sender can finish.
    const std::size_t room = limits_.maxJobBytes - std::min(limits_.maxJobBytes, job.bytes.size());
    job.bytes.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    job.truncated = job.truncated || static_cast<std::size_t>(n) > room;
  }
  ::close(socket);
  if (stopped || job.bytes.empty()) return;
  job.time = std::chrono::system_clock::now();
  job.pjlHeader = ParsePjlHeader(job.bytes, limits_);
  Keep(std::move(job));
}

void RawPort::Keep(ReceivedJob job) {
  std::vector<JobHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    job.number = ++nextNumber_;
    jobs_.push_back(job);
    keptBytes_ += job.bytes.size();
    // Drops the oldest jobs until both limits hold, but always leaves the newest, even if it alone
    // exceeds maxKeptBytes.
    while (jobs_.size() > 1 && (jobs_.size() > limits_.maxKeptJobs || keptBytes_ > limits_.maxKeptBytes)) {
      keptBytes_ -= jobs_.front().bytes.size();
      jobs_.pop_front();
    }
    handlers = handlers_;
  }

  LoggedRequest entry;
  entry.time = job.time;
  entry.scheme = "raw";
  entry.method = "JOB";
  entry.path = "/raw";
  entry.target = job.peer;
  entry.headers = {{"Peer", job.peer}};
  for (const std::string& line : job.pjlHeader) entry.headers.emplace_back("PJL", line);
  entry.body = job.bytes;
  log_.Add(std::move(entry));

  // Runs on a copy of the list and without the mutex, so a handler can call Jobs() or
  // AddJobHandler() without deadlock.
  for (const JobHandler& handler : handlers) handler(job);
  {
    std::lock_guard lock(mutex_);
    // Raised only after the handlers return, so whoever wakes from WaitForJobs() finds their work
    // done.
    ++jobCount_;
  }
  received_.notify_all();
}

}  // namespace devicesim
