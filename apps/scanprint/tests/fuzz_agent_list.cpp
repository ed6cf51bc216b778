// What Copyrelay reads from outside: the device's folder list page, the names of files in a
// watched folder and the JFIF header of a scan. Any bytes must parse without fault; a page's
// values come back free of CR LF, and addresses in dotted form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "copyrelay/agent_form.h"
#include "copyrelay/print_jobs.h"
#include "copyrelay/scan_file_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const copyrelay::AgentSetupPage page = copyrelay::ParseAgentList(text);
  for (const copyrelay::AgentPlace& place : page.places) {
    if (place.password.find("\r\n") != std::string::npos) std::abort();
    if (!place.ip.empty() && std::count(place.ip.begin(), place.ip.end(), '.') != 3) std::abort();
  }
  if (const auto name = copyrelay::ParseScanFileName(text)) {
    if (name->copies < 1 || name->page.size() > copyrelay::kScanPageLimit) std::abort();
    copyrelay::PaperOfName(name->paper);
  }
  const copyrelay::Resolution resolution = copyrelay::ScanResolution(std::vector<unsigned char>(data, data + size));
  if (resolution.x <= 0 || resolution.y <= 0) std::abort();
  return 0;
}
