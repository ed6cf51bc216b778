// Scan box answers from a device: any bytes, parsed as a reply and walked by every command's
// answer handling, fill at most the listing limits and never read outside the answer.
#include <cstdint>
#include <string>
#include <vector>

#include "reply_transport.h"
#include "twain_datasource/scan_box.h"
#include "twain_datasource/source_kind.h"

namespace tavds {
const SourceKind kSourceKind{Transport::Network, "SOFTWARE\\Tervane\\%s\\TWAIN\\Network"};

}  // namespace tavds

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  tavds::ReplyTransport device(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<tavds::ScanBoxFolderEntry> folders(1);
  if (tavds::ListScanBox(device, folders) && folders.size() > 1 + tavds::kMaxBoxFolders) __builtin_trap();
  std::vector<tavds::ScanBoxDocumentEntry> entries;
  const tavds::ScanBoxFolderEntry folder{nullptr, 0x2A, "Locked", tavds::kEntryProtected};
  if (tavds::ListBoxFolder(device, folder, "1234", entries) && entries.size() > tavds::kMaxBoxDocuments)
    __builtin_trap();
  tavds::BoxPageInfo info;
  tavds::GetBoxImageInfo(device, 0xABC, 1, info);
  return 0;
}
