#include "copyrelay/print_log.h"

#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

namespace copyrelay {

void PrintLog::WriteHeader(std::chrono::system_clock::time_point now) const {
  std::error_code error;
  if (std::filesystem::file_size(path_, error) > kPrintLogLimit && !error) {
    std::vector<char> tail(kPrintLogKept);
    {
      std::ifstream in(path_, std::ios::binary);
      in.seekg(-std::streamoff(kPrintLogKept), std::ios::end);
      in.read(tail.data(), std::streamsize(tail.size()));
      if (in.gcount() != std::streamsize(tail.size())) tail.clear();
    }
    if (!tail.empty()) {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out.write(tail.data(), std::streamsize(tail.size()));
    }
  }
  const std::time_t time = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&time, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  Append(std::string("\r\n==================== ") + stamp + " ====================\r\n");
}

void PrintLog::WriteEntry(const PrintLogEntry& entry) const {
  Append(entry.file + " Printed\nPrinter=" + entry.printer + ", Paper=" + entry.paper +
         ", Orient=" + std::to_string(entry.orientation) + ", Copy=" + std::to_string(entry.copies) +
         ", Resolution=" + std::to_string(entry.dpiX) + "x" + std::to_string(entry.dpiY) + "\n");
}

void PrintLog::WriteGivenUp(const std::string& file, const std::string& why) const {
  Append(file + " Not printed (" + why + ")\n");
}

void PrintLog::Append(const std::string& text) const {
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  out.write(text.data(), std::streamsize(text.size()));
}

}  // namespace copyrelay
