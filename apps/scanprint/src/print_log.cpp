#include "copyrelay/print_log.h"

#include <ctime>
#include <fstream>

#include "platform/ascii.h"
#include "platform/module_log.h"

namespace copyrelay {
namespace {

// A name from outside (a file the device or anyone with the share wrote, a printer, a paper) as
// the log shows it: no control character, so it cannot end its line or start a forged one.
std::string LoggedName(const std::string& name) { return platform::AsciiReplaceControl(name); }

}  // namespace

void PrintLog::WriteHeader(std::chrono::system_clock::time_point now) const {
  // The kept part goes into a sibling renamed over the log: the log is never cut in place.
  platform::CutLogToTail(path_, kPrintLogLimit, kPrintLogKept);
  const std::time_t time = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&time, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  Append(std::string("\r\n==================== ") + stamp + " ====================\r\n");
}

void PrintLog::WriteEntry(const PrintLogEntry& entry) const {
  Append(LoggedName(entry.file) + " Printed\nPrinter=" + LoggedName(entry.printer) +
         ", Paper=" + LoggedName(entry.paper) + ", Orient=" + std::to_string(entry.orientation) +
         ", Copy=" + std::to_string(entry.copies) + ", Resolution=" + std::to_string(entry.dpiX) + "x" +
         std::to_string(entry.dpiY) + "\n");
}

void PrintLog::WriteGivenUp(const std::string& file, const std::string& why) const {
  Append(LoggedName(file) + " Not printed (" + why + ")\n");
}

void PrintLog::Append(const std::string& text) const {
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  out.write(text.data(), std::streamsize(text.size()));
}

}  // namespace copyrelay
