// Cancels a job of a queue through the spooler, from a process of its own: what a queue viewer
// does while an application prints. Usage: gdi_cancel_job QUEUE JOB. Exit code 0 when cancelled.
#include <cstdio>
#include <string>

#include "platform/spooler.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gdi_cancel_job QUEUE JOB\n");
    return 2;
  }
  const std::u16string queue = platform::Utf8ToWide(argv[1]);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(queue.c_str(), &printer, nullptr)) return 1;
  const BOOL ok = SetJobW(printer, DWORD(std::stoul(argv[2])), 0, nullptr, JOB_CONTROL_CANCEL);
  ClosePrinter(printer);
  return ok ? 0 : 1;
}
