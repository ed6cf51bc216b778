// Scan box answers from a device: any bytes, parsed as a reply and read, open at most the host's
// bound of entries, hand every value to an opened entry or the root, and store texts that end
// within their fields, of bytes and of UTF-16 alike.
#include <cstdint>
#include <memory>

#include "scanbox/box_answer.h"

namespace {

const HttpXmlApiTable& Api() {
  static const HttpXmlApiTable table = [] {
    HttpXmlApiTable filled{};
    if (!GetHTTPXML(&filled, sizeof filled)) __builtin_trap();
    return filled;
  }();
  return table;
}

struct Entry {
  DWORD attribute = 0;
  char folderName[17] = {};
  WCHAR fileName[17] = {};
  WCHAR timestamp[25] = {};
};

constexpr std::size_t kMaxEntries = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::unique_ptr<void, PFN_HttpXmlCmdRelease> command(Api().HttpXmlCmdCreate(scanbox::ScanBoxElementNames),
                                                             Api().HttpXmlCmdRelease);
  if (!command || !Api().HttpXmlCmdParseResponse(command.get(), data, static_cast<unsigned>(size))) return 0;
  Entry entries[kMaxEntries + 1];  // the root first
  int opened = 0;
  scanbox::ReadBoxAnswer(Api(), command.get(),
                         {.code = [](std::optional<int> code) { return code != 807; },
                          .entry =
                              [&opened](int entry) {
                                if (entry != opened++) __builtin_trap();
                              },
                          .value =
                              [&](const scanbox::BoxValue& value) {
                                if (value.entry < -1 || value.entry >= opened) __builtin_trap();
                                scanbox::StoreBoxValue(entries[value.entry + 1], value);
                              },
                          .maxEntries = kMaxEntries});
  if (opened > static_cast<int>(kMaxEntries)) __builtin_trap();
  for (const Entry& entry : entries)
    if (entry.folderName[16] != 0 || entry.fileName[16] != 0 || entry.timestamp[24] != 0) __builtin_trap();
  return 0;
}
