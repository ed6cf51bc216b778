// Scan box answers from a device: any bytes, parsed as a reply and read, open at most the host's
// bound of entries, hand every value to an opened entry or the root, and store texts that end
// within their fields, of bytes and of UTF-16 alike.
#include <cstdint>
#include <memory>

#include "parsed_answer.h"
#include "scanbox/box_answer.h"

namespace {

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
  const scanbox_testing::ParsedAnswer command =
      scanbox_testing::ParseAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!command) return 0;
  Entry entries[kMaxEntries + 1];  // the root first
  int opened = 0;
  scanbox::ReadBoxAnswer(scanbox_testing::Api(), command.get(),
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
