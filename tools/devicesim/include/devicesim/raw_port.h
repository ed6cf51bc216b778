#pragma once

// The device's RAW print port (TCP 9100 on a device): every connection delivers one job, whose
// end is the sender closing its side. Each job is kept with the time it ended, the sender's
// address and the PJL lines of its header, written to the request log (scheme "raw", method
// "JOB", path "/raw") and handed to the job handlers. Bounded: a job larger than the limit is cut
// (the rest is read and dropped), a sender silent for the idle time-out or still sending at the
// connection's deadline ends its job, only so many connections are served at once, and the jobs
// kept stay within a count and a byte budget.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/request_log.h"

namespace devicesim {

struct RawPortLimits {
  std::size_t maxJobBytes = 64u << 20;
  // The oldest jobs make room for a new one until both hold; the newest job is always kept.
  std::size_t maxKeptJobs = 64;
  std::size_t maxKeptBytes = 256u << 20;
  std::chrono::milliseconds idleTimeout{30000};
  std::chrono::milliseconds connectionDeadline{300000};  // from the connection to the job's end
  std::size_t maxConnections = 8;                        // further connections are closed at once
  std::size_t maxHeaderLines = 256;
  std::size_t maxLineBytes = 4096;
};

// How the port treats a sender, to test how clients cope with a device that misbehaves.
enum class RawPortBehaviour {
  Receive,      // read the job
  NeverRead,    // accept and hold the connection without reading, until the simulator stops
  CloseAtOnce,  // accept and close at once
};

struct ReceivedJob {
  std::uint64_t number = 0;  // 1 for the first job the port received
  std::chrono::system_clock::time_point time;
  std::string peer;  // "address:port" of the sender
  std::string bytes;
  std::vector<std::string> pjlHeader;  // the header's PJL lines, without their line ends
  bool truncated = false;              // the job was larger than maxJobBytes
  bool timedOut = false;               // the sender fell silent, or was still sending at the deadline
};

// The PJL lines at the start of a job: after an optional Universal Exit Language, each line that
// begins "@PJL", up to the first line that is not PJL (a host-rendered job goes on with PJL lines
// after its ENTER LANGUAGE line; a PCL job's data ends the header). Blank lines and further UELs
// between them are skipped. At most `limits.maxHeaderLines` lines of at most
// `limits.maxLineBytes` bytes: a longer line ends the header.
std::vector<std::string> ParsePjlHeader(std::string_view job, const RawPortLimits& limits);

class RawPort {
 public:
  using JobHandler = std::function<void(const ReceivedJob&)>;

  explicit RawPort(RequestLog& log, RawPortLimits limits = {});
  ~RawPort();
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  // Binds the listening socket (port 0: an ephemeral one) and returns the port. Throws
  // std::runtime_error with the reason when it cannot.
  std::uint16_t Bind(const std::string& address, std::uint16_t port);
  void Start();
  // Ends every connection and the listener. Safe to call more than once.
  void Stop();

  std::uint16_t Port() const { return port_; }
  void SetBehaviour(RawPortBehaviour behaviour);
  // Called on the connection's thread for every job received, after it is kept.
  void AddJobHandler(JobHandler handler);

  std::vector<ReceivedJob> Jobs() const;
  // Waits until at least `count` jobs were received (kept, logged and handled) since the start,
  // or `limit` passed.
  bool WaitForJobs(std::size_t count, std::chrono::milliseconds limit) const;
  // The number of connections taken so far (jobs or not).
  std::size_t Connections() const;

 private:
  struct Running;
  void Serve(int socket, std::string peer);
  void Keep(ReceivedJob job);

  RequestLog& log_;
  const RawPortLimits limits_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::unique_ptr<Running> running_;

  mutable std::mutex mutex_;
  mutable std::condition_variable received_;
  RawPortBehaviour behaviour_ = RawPortBehaviour::Receive;
  std::vector<JobHandler> handlers_;
  std::deque<ReceivedJob> jobs_;
  std::size_t keptBytes_ = 0;
  std::uint64_t nextNumber_ = 0;
  std::uint64_t jobCount_ = 0;  // jobs kept, logged and handed to the handlers
  std::size_t connections_ = 0;
};

}  // namespace devicesim
