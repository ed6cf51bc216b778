// Any bytes as a font file: the soft font builders read only inside them, and what they build is
// framed as its own counts say.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kodo5e/soft_font_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<BYTE> bytes(data, data + size);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(bytes.data(), bytes.size());
  const auto directory = pcl::FindCollectionMember(image, u"Face", true);
  if (!directory) return 0;
  kodo5e::ReadHheaExtent(image, *directory);
  kodo5e::OutlineFontValues values;
  values.name = "Face";
  if (const auto download = kodo5e::BuildOutlineFontDownload(image, *directory, values)) {
    const std::string head(download->begin(), download->begin() + std::min<std::size_t>(download->size(), 24));
    const std::size_t w = head.find('W');
    if (w == std::string::npos || std::stoul(head.substr(3, w - 3)) != download->size() - w - 1) std::abort();
  }
  for (uint32_t id : {0u, 1u, 3u, 36u, 1000u, 65535u}) kodo5e::OutlineCharacters(image, *directory, id, 36);
  return 0;
}
