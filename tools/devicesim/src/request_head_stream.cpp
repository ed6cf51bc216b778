/*
 * Runs one connection's requests over a buffered socket stream that copies each request's head as
 * the reader consumes it. ServeRecordingHeads resets the recording before each request and
 * publishes the stream in a thread-local pointer while the request is handled. Code deep inside a
 * handler can thus fetch the head through CurrentRequestHead without being passed the stream, but
 * only on the same thread. Bytes are recorded when they leave the buffer, not when they arrive
 * from the socket, which keeps requests that arrive together apart.
 */
#include "request_head_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "connection_control.h"

namespace devicesim {
namespace {

constexpr std::size_t kReadBufferBytes = 4096;
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kBareHeadEnd = "\n\n";

thread_local const HeadRecordingStream* tServing = nullptr;

// The timeout is rounded up to whole milliseconds, so 1 microsecond waits 1 ms instead of not at
// all, while 0 stays an immediate check. The cap keeps the value within the int that poll takes.
bool WaitFor(int socket, short events, std::chrono::microseconds timeout) {
  pollfd watch{socket, events, 0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout + std::chrono::microseconds(999));
  for (;;) {
    const int ready = ::poll(&watch, 1, static_cast<int>(std::min<std::int64_t>(ms.count(), 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    // A hang-up or socket error counts as ready, so that the recv or send that follows reports it
    // instead of the wait looking like a timeout.
    return ready > 0 && (watch.revents & (events | POLLHUP | POLLERR)) != 0;
  }
}

// Clears the thread's serving stream when the request handling ends.
class Serving {
 public:
  explicit Serving(const HeadRecordingStream& stream) { tServing = &stream; }
  ~Serving() { tServing = nullptr; }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
};

}  // namespace

// "GET / HTTP/1.1\r\nHost: a\r\n\r\n" gives the request line "GET / HTTP/1.1" and the one header
// line "Host: a". A last line without a line end is still taken, and empty input gives an empty
// head.
RequestHead SplitRequestHead(std::string_view bytes) {
  RequestHead head;
  bool first = true;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;  // the empty line that ends the head
    if (first)
      head.requestLine = line;
    else
      head.headerLines.emplace_back(line);
    first = false;
  }
  return head;
}

HeadRecordingStream::HeadRecordingStream(int socket, Limits limits)
    : socket_(socket), limits_(limits), buffer_(kReadBufferBytes, '\0') {}

void HeadRecordingStream::StartHead() {
  head_.clear();
  headDone_ = false;
  headTooLong_ = false;
}

std::optional<RequestHead> HeadRecordingStream::Head() const {
  if (!headDone_ || headTooLong_) return std::nullopt;
  return SplitRequestHead(head_);
}

void HeadRecordingStream::Record(const char* data, std::size_t size) {
  if (headDone_ || headTooLong_) return;
  // The head is read a byte at a time; ending it here keeps the body out of it.
  for (std::size_t i = 0; i < size && !headDone_; ++i) {
    // The limit is tested before a byte is added, so a head of exactly maxHeadBytes is kept. One
    // byte more drops everything recorded, and Head then returns nothing until the next StartHead.
    if (head_.size() == limits_.maxHeadBytes) {
      headTooLong_ = true;
      head_.clear();
      return;
    }
    head_ += data[i];
    headDone_ = head_.ends_with(kHeadEnd) || head_.ends_with(kBareHeadEnd);
  }
}

bool HeadRecordingStream::WaitReadable(std::chrono::microseconds timeout) const {
  // Buffered bytes must be checked first: when one recv also brought the start of the next
  // request, the socket itself may have nothing more to offer and the poll would time out.
  return bufferStart_ < bufferEnd_ || WaitFor(socket_, POLLIN, timeout);
}

bool HeadRecordingStream::is_readable() const { return WaitReadable(limits_.read); }

bool HeadRecordingStream::is_writable() const { return WaitFor(socket_, POLLOUT, limits_.write); }

// The socket is read only when the buffer is empty, so a call may return fewer bytes than asked
// for. The result is -1 on a timeout or error and 0 when the peer has closed.
ssize_t HeadRecordingStream::read(char* data, std::size_t size) {
  if (bufferStart_ == bufferEnd_) {
    if (!is_readable()) return -1;
    ssize_t got;
    do {
      got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return got;
    bufferStart_ = 0;
    bufferEnd_ = static_cast<std::size_t>(got);
  }
  const std::size_t taken = std::min(size, bufferEnd_ - bufferStart_);
  std::memcpy(data, buffer_.data() + bufferStart_, taken);
  bufferStart_ += taken;
  Record(data, taken);
  return static_cast<ssize_t>(taken);
}

ssize_t HeadRecordingStream::write(const char* data, std::size_t size) {
  if (!is_writable()) return -1;
  ssize_t sent;
  do {
    // MSG_NOSIGNAL makes a closed peer show up as an error result instead of a SIGPIPE that could
    // end the process. The count returned may be less than size.
    sent = ::send(socket_, data, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

void HeadRecordingStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) SocketAddressText(address, ip, port);
}

void HeadRecordingStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) SocketAddressText(address, ip, port);
}

// Takes over the socket and closes it however the loop ends. The result is that of the last
// request served, or false when none came.
bool ServeRecordingHeads(int socket, const ConnectionRules& rules, const std::function<bool()>& running,
                         const std::function<bool(httplib::Stream&, bool closeConnection, bool& closed)>& serve) {
  HeadRecordingStream stream(socket, rules.stream);
  bool served = false;
  for (std::size_t left = rules.maxRequests; left > 0 && running() && stream.WaitReadable(rules.keepAlive); --left) {
    stream.StartHead();
    bool closed = false;
    {
      const Serving serving(stream);
      // The last request allowed is announced as closing: with maxRequests 5, left runs from 5 to
      // 1 and the fifth call gets true.
      served = serve(stream, left == 1, closed);
    }
    if (!served || closed) break;
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return served;
}

std::optional<RequestHead> CurrentRequestHead() { return tServing ? tServing->Head() : std::nullopt; }

}  // namespace devicesim
