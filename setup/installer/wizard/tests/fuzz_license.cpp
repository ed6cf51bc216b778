// The licence page's readers on any bytes: the RTF reader and the UTF-16 text reader. Neither may
// make more text than the input has bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rollout_ui/license_text.h"
#include "rollout_ui/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const rollout::RtfReadResult rtf = rollout::ReadRtf(bytes);
  if (rtf.ok != rtf.error.empty()) std::abort();
  std::size_t units = 0;
  for (const auto& paragraph : rtf.document.paragraphs) {
    for (const auto& run : paragraph.runs) units += run.text.size();
  }
  if (units > size) std::abort();
  if (rollout::LicenseTextFromBytes(bytes).size() > (size + 1) / 2) std::abort();
  return 0;
}
