// The PJL header of a job that arrived on the RAW port.

#include "devicesim/raw_port.h"
#include "platform/ascii.h"

namespace devicesim {
namespace {

constexpr std::string_view kUel = "\x1b%-12345X";

}  // namespace

std::vector<std::string> ParsePjlHeader(std::string_view job, const RawPortLimits& limits) {
  std::vector<std::string> lines;
  while (!job.empty() && lines.size() < limits.maxHeaderLines) {
    while (job.starts_with(kUel)) job.remove_prefix(kUel.size());
    if (job.starts_with("\r\n") || job.starts_with("\n")) {
      job.remove_prefix(job[0] == '\r' ? 2 : 1);
      continue;
    }
    if (!platform::AsciiStartsWithNoCase(job, "@PJL")) break;
    // Only as far as a line may reach: the data after the header is never scanned.
    const std::size_t end = job.substr(0, limits.maxLineBytes + 1).find('\n');
    if (end == std::string_view::npos) break;
    std::string_view line = job.substr(0, end);
    job.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace devicesim
