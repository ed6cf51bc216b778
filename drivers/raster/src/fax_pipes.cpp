/*
 * Carries the fax dialogue over named pipes: builds the pipe names, serves or opens one
 * connection, and sends and compares words. Both ends must build a name from the same base and
 * suffix to meet. The dialog pipe is opened in message mode so that one write arrives as one word.
 * Waits run on a clock that can be replaced for the whole process.
 */
#include "fax_pipes.h"

#include <atomic>
#include <cstring>
#include <string>

namespace qx71xpgd {

namespace {

// Null stands for the system clock. It is atomic because the worker thread reads it as well.
std::atomic<platform::Clock*> faxClock{nullptr};

constexpr platform::Clock::Duration kConnectStep(1000);
constexpr std::size_t kReadBytes = 2048;

// The dialog pipe carries words that must arrive one at a time; the service pipe a stream.
platform::PipeType TypeOf(const std::u16string& base) {
  return base == kFaxServicePipeBase ? platform::PipeType::Byte : platform::PipeType::Message;
}

}  // namespace

platform::Clock& FaxClock() {
  platform::Clock* clock = faxClock.load();
  return clock != nullptr ? *clock : platform::SystemClock();
}

void SetFaxClock(platform::Clock* clock) { faxClock.store(clock); }

std::u16string FaxPipeName(const std::u16string& server, const std::u16string& base, const std::u16string& suffix) {
  std::u16string host = u"\\\\.";
  // A server "srv" with suffix "7" gives "\\srv\pipe\<base>_7"; "\\srv" gives the same name.
  if (!server.empty()) host = server.starts_with(u"\\\\") ? server : u"\\\\" + server;
  std::u16string name = host + u"\\pipe\\" + base;
  if (!suffix.empty()) name += u"_" + suffix;
  return name;
}

std::u16string FaxServiceSuffix(int workerProcess) {
  const std::string digits = std::to_string(workerProcess);
  return std::u16string(digits.begin(), digits.end());
}

FaxPipe PipeServerCreate(const std::u16string& suffix, int waitCount, const platform::PipePeerCheck& check) {
  FaxPipe pipe = platform::NamedPipe::Create(FaxPipeName({}, kFaxDialogPipeBase, suffix), platform::PipeType::Message,
                                             kFaxPipeInstances, check);
  if (!pipe) return nullptr;
  // The test follows the wait, so waitCount 0 still waits once and waitCount 1 waits two steps,
  // 2000 ms at most.
  for (int step = 0;; ++step) {
    if (pipe->WaitForClient(kConnectStep, FaxClock())) return pipe;
    if (step >= waitCount) return nullptr;
  }
}

FaxPipe PipeClientCreate(const std::u16string& server, const std::u16string& base, const std::u16string& suffix,
                         const platform::PipePeerCheck& check) {
  return platform::NamedPipe::Open(FaxPipeName(server, base, suffix), TypeOf(base), check);
}

std::string PipeWord(std::u16string_view word) {
  std::string bytes;
  for (char16_t c : word) {
    // Low byte first whatever the machine's byte order: "R" goes out as 52 00.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

BOOL PipeWrite(const FaxPipe& pipe, std::u16string_view word) {
  return pipe && pipe->Write(PipeWord(word)) ? TRUE : FALSE;
}

BOOL PipeReadChk(const FaxPipe& pipe, std::u16string_view word) {
  if (!pipe) return FALSE;
  // The buffer starts zeroed, so a reply shorter than the word is compared with zeros and does not
  // match.
  char buffer[kReadBytes + 2] = {};
  const long read = pipe->Read(buffer, kReadBytes);
  if (read <= 0) return FALSE;
  const std::string expected = PipeWord(word);
  return std::memcmp(buffer, expected.data(), expected.size()) == 0 ? TRUE : FALSE;
}

void PipeClose(FaxPipe& pipe) { pipe.reset(); }

}  // namespace qx71xpgd
