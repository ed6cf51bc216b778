// The spooler's despool program: plays a journal job on its queue's graphics driver. Usage:
// gdidespool QUEUE JOB SPOOLFILE DOCUMENT. The job is cancelled when the spooler no longer has it
// or is deleting it, looked at before each page. Exit code: 0, or the Windows error (at most 255;
// 1 above that). Why a job failed goes to standard error, the spooler's log.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "platform/text.h"
#include "platformgdi/despool.h"
#include "platform/paths.h"

namespace {

bool JobGone(const std::u16string& queue, DWORD id) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(queue.c_str(), &printer, nullptr)) return true;
  DWORD needed = 0;
  GetJobW(printer, id, 1, nullptr, 0, &needed);
  std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
  const bool found = GetJobW(printer, id, 1, buffer.data(), DWORD(buffer.size()), &needed);
  ClosePrinter(printer);
  return !found || (reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_DELETING);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gdidespool QUEUE JOB SPOOLFILE DOCUMENT\n");
    return 87;  // ERROR_INVALID_PARAMETER
  }
  if (platform::ReportRefusedRoot("gdidespool")) return 5;  // ERROR_ACCESS_DENIED
  // Each page's images are freed as the next page's are read: the memory is kept for them rather
  // than given back to the system, to be faulted in and cleared again page after page.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const std::u16string queue = platform::Utf8ToWide(argv[1]);
  const DWORD id = DWORD(std::strtoul(argv[2], nullptr, 10));
  // The spool file is mapped, not copied: a job of full-page images runs to hundreds of MB.
  // The mapping outlives the descriptor, closed whether or not the file could be mapped.
  const int file = ::open(argv[3], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  void* mapped = nullptr;
  if (file >= 0 && ::fstat(file, &status) == 0 && status.st_size > 0)
    mapped = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, file, 0);
  if (file >= 0) ::close(file);
  if (file < 0 || mapped == MAP_FAILED) {
    if (JobGone(queue, id)) return 63;  // ERROR_PRINT_CANCELLED: cancelled before it was read
    std::fprintf(stderr, "gdidespool: job %lu: the spool file cannot be read\n", static_cast<unsigned long>(id));
    return 2;  // ERROR_FILE_NOT_FOUND
  }
  const std::span<const BYTE> job(static_cast<const BYTE*>(mapped), mapped ? std::size_t(status.st_size) : 0);
  const DWORD error = platform::gdi::DespoolJournal(
      queue, platform::Utf8ToWide(argv[4]), job, [&] { return JobGone(queue, id); },
      [&](const std::string& line) {
        std::fprintf(stderr, "gdidespool: job %lu: %s\n", static_cast<unsigned long>(id), line.c_str());
      });
  return error <= 255 ? int(error) : 1;
}
