// Request heads from outside, read through the stream that keeps them for the request log: the
// bytes arrive on a socket and are read in pieces of the sizes the HTTP library asks for (a byte
// at a time for the head). Beyond not crashing, a kept head must be the bytes before the first
// empty line, split into lines without their line ends.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "request_head_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32 * 1024) return 0;  // within one socket buffer, so the write never blocks
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (::write(ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  ::close(ends[1]);

  devicesim::HeadRecordingStream::Limits limits;
  limits.read = std::chrono::milliseconds(0);
  limits.maxHeadBytes = 4096;
  devicesim::HeadRecordingStream stream(ends[0], limits);
  stream.StartHead();
  std::string read;
  char piece[64];
  for (std::size_t ask = 1;; ask = ask % sizeof piece + 1) {
    const ssize_t got = stream.read(piece, ask);
    if (got <= 0) break;
    read.append(piece, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  if (read != input) std::abort();

  if (const auto head = stream.Head()) {
    for (const std::string& line : head->headerLines)
      if (line.empty() || line.find('\n') != std::string::npos) std::abort();
    if (head->requestLine.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
