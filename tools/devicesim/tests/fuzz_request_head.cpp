// Request heads from outside, read through the stream that guards and keeps them for the request
// log: the bytes arrive on a socket and are read in pieces of growing sizes. Beyond not crashing,
// the reads must hand on the bytes unchanged up to the cap, end there with the connection cut
// off, and the kept head must be the bytes before the first empty line, split into lines without
// their line ends.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "guarded_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32 * 1024) return 0;  // within one socket buffer, so the write never blocks
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (::write(ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  ::close(ends[1]);

  constexpr std::size_t kCap = 4096;
  devicesim::GuardedStream stream(ends[0], nullptr, std::chrono::seconds(0), std::chrono::seconds(0));
  stream.BeginHeaders(std::chrono::steady_clock::now() + std::chrono::seconds(10), kCap);
  std::string read;
  char piece[64];
  for (std::size_t ask = 1;; ask = ask % sizeof piece + 1) {
    const ssize_t got = stream.read(piece, ask);
    if (got <= 0) break;
    read.append(piece, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  if (read != input.substr(0, kCap) || stream.CutOff() != (input.size() > kCap)) std::abort();

  const devicesim::RequestHead head = stream.Head();
  for (const std::string& line : head.headerLines)
    if (line.empty() || line.find('\n') != std::string::npos) std::abort();
  if (head.requestLine.find('\n') != std::string::npos) std::abort();
  if (!head.headerLines.empty() && head.requestLine.empty()) std::abort();
  return 0;
}
