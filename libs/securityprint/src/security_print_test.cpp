/*
 * Captures a test page in a file by giving the printer a local port named after that file, then
 * has the job rewritten and sent to the device. Run drives the steps, and their order matters: the
 * port must exist before the printer is switched to it, and the printer must be switched back
 * before the port is deleted. The spooler works at its own pace, so the steps poll for their
 * result with the wait time-out and poll interval from the settings, on the clock passed in.
 */
#include "security_print_test.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "blocking_socket.h"
#include "job_rewrite.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace toolface {
namespace {

// Closes a printer handle when it goes.
class PrinterHandle {
 public:
  PrinterHandle(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(name.c_str(), &handle_, &defaults)) handle_ = nullptr;
  }
  ~PrinterHandle() {
    if (handle_) ClosePrinter(handle_);
  }
  // A copy would close the same handle twice.
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The printer's level 2 information in a buffer of its own.
std::vector<BYTE> ReadPrinterInfo(HANDLE printer) {
  // Starts with an empty buffer to learn the size, and tries up to four times because the
  // information may grow between calls. An empty result means failure. The strings of the
  // structure lie in this buffer, so it must outlive any structure copied from it.
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) return buffer;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    buffer.assign(needed, 0);
  }
  return {};
}

// Needs a buffer that is not empty.
std::u16string PortOf(const std::vector<BYTE>& info) {
  PRINTER_INFO_2W two;
  std::memcpy(&two, info.data(), sizeof two);
  return two.pPortName ? two.pPortName : u"";
}

bool PortExists(const std::u16string& name) {
  DWORD needed = 0, returned = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned);
  // The first call only asks for the size; the second fills the buffer.
  std::vector<BYTE> buffer(needed);
  if (!EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &returned)) return false;
  for (DWORD i = 0; i < returned; ++i) {
    PORT_INFO_1W port;
    std::memcpy(&port, buffer.data() + i * sizeof port, sizeof port);
    if (platform::CompareNoCase(port.pName, name) == 0) return true;
  }
  return false;
}

// Returns 0 on success. An error can come from the call itself or, when the call went through,
// from the port monitor in `status`.
DWORD LocalPortMonitor(const char16_t* command, const std::u16string& port) {
  PrinterHandle xcv(u",XcvMonitor Local Port", SERVER_ACCESS_ADMINISTER);
  if (!xcv.get()) return GetLastError();
  DWORD needed = 0, status = 0;
  if (!XcvDataW(xcv.get(), command, reinterpret_cast<const BYTE*>(port.c_str()),
                static_cast<DWORD>((port.size() + 1) * sizeof(char16_t)), nullptr, 0, &needed, &status))
    return GetLastError();
  return status;
}

fs::path TempFolder() {
  const char* temp = std::getenv("TEMP");
  // A relative TEMP is passed over, since the path also serves as the port name.
  if (temp && *temp && fs::path(temp).is_absolute()) return temp;
  return platform::KnownFolder(platform::Folder::Temp);
}

}  // namespace

fs::path SecurityPrintTest::NewJobFile() {
  const fs::path folder = TempFolder();
  if (folder.empty()) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // Gives names such as "{0000beef-0012-a3f4}.prn", 24 characters plus the null.
    std::snprintf(name, sizeof name, "{%08x-%04x-%04x}.prn", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random() & 0xFFFF), static_cast<unsigned>(random() & 0xFFFF));
    const fs::path file = folder / name;
    std::error_code error;
    // A name whose check fails with an error counts as taken, and the next one is tried.
    if (!fs::exists(file, error) && !error && !PortExists(platform::Utf8ToWide(file.string()))) return file;
  }
  return {};
}

bool SecurityPrintTest::AddJobPort(const std::u16string& port) { return LocalPortMonitor(u"AddPort", port) == 0; }

// Ignores the status of each try and goes by the port list instead. It tries at least once and
// gives up silently after the wait time-out.
void SecurityPrintTest::DeleteJobPort(const std::u16string& port) {
  const auto start = clock_.Now();
  for (;;) {
    LocalPortMonitor(u"DeletePort", port);
    if (!PortExists(port) || clock_.Now() - start >= settings_.waitTimeout) return;
    clock_.SleepFor(settings_.pollInterval);
  }
}

bool SecurityPrintTest::SwitchPort(const std::u16string& printer, const std::u16string& port,
                                   std::u16string* previous) {
  PrinterHandle handle(printer, PRINTER_ALL_ACCESS);
  if (!handle.get()) return false;
  std::vector<BYTE> info = ReadPrinterInfo(handle.get());
  if (info.empty()) return false;
  // Stored before the change, so Run can restore the port even if this call fails later on.
  if (previous) *previous = PortOf(info);
  PRINTER_INFO_2W update;
  std::memcpy(&update, info.data(), sizeof update);
  // `pPortName` needs a writable string. This copy and `info`, which holds the other strings, must
  // live until SetPrinterW returns.
  std::u16string newPort = port;
  update.pPortName = newPort.data();
  if (!SetPrinterW(handle.get(), 2, reinterpret_cast<LPBYTE>(&update), 0)) return false;
  const auto start = clock_.Now();
  for (;;) {
    const std::vector<BYTE> now = ReadPrinterInfo(handle.get());
    if (!now.empty() && platform::CompareNoCase(PortOf(now), port) == 0) return true;
    if (clock_.Now() - start >= settings_.waitTimeout) return false;
    clock_.SleepFor(settings_.pollInterval);
  }
}

bool SecurityPrintTest::PrintTestPage(const std::u16string& printer) {
  // The printer name is one argument of its own: no quoting can split or extend it.
  platform::Process process =
      platform::StartProgram("rundll32", {"printui.dll,PrintUIEntry", "/k", "/n", platform::WideToUtf8(printer)});
  if (!process) return false;
  // The outcome of the wait is not looked at: true means the program was started, and whether a
  // page arrives shows in WaitForJobFile.
  process.WaitFor(settings_.waitTimeout, clock_);
  return true;
}

// Returns a descriptor that holds the lock and that the caller must close.
int SecurityPrintTest::WaitForJobFile(const fs::path& file, const std::u16string& printer) {
  std::chrono::milliseconds paused{0};
  for (;;) {
    const auto start = clock_.Now();
    for (;;) {
      const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
      int error = errno;
      if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        // Saved before close, which may change errno.
        error = errno;
        ::close(fd);
      }
      // The file may not exist yet or may still be in use; any other error ends this round at
      // once.
      const bool retry = error == ENOENT || error == EACCES || error == EPERM || error == EBUSY || error == EWOULDBLOCK;
      if (!retry || clock_.Now() - start >= settings_.waitTimeout) break;
      clock_.SleepFor(settings_.pollInterval);
    }
    // `paused` adds up only the pauses between rounds. With 30000 ms and 500 ms, up to 61 more
    // test pages are started before -1.
    if (paused > settings_.waitTimeout) return -1;
    clock_.SleepFor(settings_.pollInterval);
    paused += settings_.pollInterval;
    if (!PrintTestPage(printer)) return -1;
  }
}

bool SecurityPrintTest::Run(const std::string& host, const std::u16string& printer, const std::string& userUtf8) {
  const fs::path file = NewJobFile();
  if (file.empty()) return false;
  const std::u16string port = platform::Utf8ToWide(file.string());
  if (!AddJobPort(port)) return false;

  bool sent = false;
  std::u16string previous;
  if (SwitchPort(printer, port, &previous) && PrintTestPage(printer)) {
    const int held = WaitForJobFile(file, printer);
    if (held >= 0) {
      const bool rewritten = RewriteJobFile(file, userUtf8) == RewriteResult::Done;
      ::close(held);
      if (rewritten) sent = CRAWClient(settings_.sendTimeoutSeconds).SendFile(file, host, settings_.rawPort);
    }
  }
  // Whatever happened: the printer's own port back, the job port and the job file gone.
  if (!previous.empty()) SwitchPort(printer, previous, nullptr);
  DeleteJobPort(port);
  std::error_code ignored;
  fs::remove(file, ignored);
  return sent;
}

}  // namespace toolface
