// Scan box answers from a device: any bytes, parsed as the answer of every command of the one
// client under each host's rules and bounds, open at most the host's entries, hand every value to
// an opened entry or the root, store texts that end within their fields (of bytes and of UTF-16
// alike), and keep a download within its bounds.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parsed_answer.h"
#include "platform_testing/temporary_root.h"
#include "scanbox/box_client.h"

namespace {

// A device that answers every command with the same bytes and sends zeros as raw blocks; it
// stops answering after a given number of commands, so a download that never ends ends here.
class BytesTransport : public scanbox::BoxTransport {
 public:
  BytesTransport(std::string_view bytes, int maxExchanges) : bytes_(bytes), maxExchanges_(maxExchanges) {}
  bool Exchange(HXMLCMD command) override {
    const HttpXmlApiTable& api = scanbox_testing::Api();
    api.HttpXmlCmdReset(command);
    return ++exchanges_ <= maxExchanges_ &&
           api.HttpXmlCmdParseResponse(command, bytes_.data(), static_cast<unsigned>(bytes_.size()));
  }
  bool ReadBlock(void* buffer, DWORD size) override {
    if (size > kMaxBlock) return false;  // a short read: the download's failure path
    std::memset(buffer, 0, size);
    return true;
  }

 private:
  static constexpr DWORD kMaxBlock = 1u << 16;
  std::string_view bytes_;
  int maxExchanges_;
  int exchanges_ = 0;
};

template <class Text>
struct Entry {
  DWORD attribute = 0;
  DWORD folderId = 0;
  Text folderName[17] = {};
  DWORD fileId = 0;
  Text fileName[17] = {};
  Text timestamp[25] = {};
  DWORD pages = 0;
  DWORD imageFormat = 0;
};

struct Host {
  scanbox::BoxRules rules;
  bool wide;  // records of UTF-16 texts
};

template <class Text>
void ListInto(scanbox::BoxClient& client, std::size_t bound, bool root) {
  std::vector<Entry<Text>> entries(1);  // the root first
  int opened = 0;
  const scanbox::BoxListing listing{.entry =
                                        [&](int entry) {
                                          if (entry != opened++) __builtin_trap();
                                          entries.emplace_back();
                                        },
                                    .value =
                                        [&](const scanbox::BoxValue& value) {
                                          if (value.entry < -1 || value.entry >= opened) __builtin_trap();
                                          scanbox::StoreBoxValue(entries[value.entry + 1], value);
                                        }};
  const scanbox::BoxReply reply = root ? client.ListRoot(listing) : client.ListFolder(0x2A, 0x10, "1234", listing);
  if (opened > static_cast<int>(bound) || reply.entries != opened) __builtin_trap();
  for (const Entry<Text>& entry : entries)
    if (entry.folderName[16] != 0 || entry.fileName[16] != 0 || entry.timestamp[24] != 0) __builtin_trap();
}

const std::vector<Host>& Hosts() {
  static const std::vector<Host> hosts = {
      // The data sources: every CODE from 600 to 603 taken; 128 folders, 256 entries.
      {{.acceptCode = [](int, std::optional<int> code) { return code && *code >= 600 && *code <= 603; },
        .maxFolders = 128,
        .maxDocuments = 256},
       false},
      // Pagemill: 600 alone but for a download's commands; 127 folders, 256 entries.
      {{.acceptCode =
            [](int operation, std::optional<int> code) {
              if (operation == scanbox::kOpGetFile || operation == scanbox::kOpGetData)
                return code && *code >= 600 && *code <= 603;
              return code == 600;
            },
        .maxFolders = 127,
        .maxDocuments = 256},
       true},
      // A host that keeps few entries.
      {{.acceptCode = [](int, std::optional<int> code) { return code != 807; }, .maxFolders = 4, .maxDocuments = 4},
       true},
  };
  return hosts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static const std::filesystem::path page =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "page.tif";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One host's rules an input, so each input is parsed about as often as one host's commands ask.
  const Host& host = Hosts()[size % Hosts().size()];
  {
    BytesTransport device(bytes, 5);
    scanbox::BoxClient client(scanbox_testing::Api(), device, host.rules);
    for (const bool root : {true, false}) {
      const std::size_t bound = root ? host.rules.maxFolders : host.rules.maxDocuments;
      host.wide ? ListInto<WCHAR>(client, bound, root) : ListInto<char>(client, bound, root);
    }
    Entry<WCHAR> info;
    client.GetImageInfo(0xABC, 1, [&info](const scanbox::BoxValue& value) { scanbox::StoreBoxValue(info, value); });
    client.Delete(0xABC);
    client.Rename(0xABC, "New", true, 0x10, "1234");
    BytesTransport blocks(bytes, 4);  // GETFILE and three blocks
    scanbox::BoxClient downloader(scanbox_testing::Api(), blocks, host.rules);
    if (downloader.DownloadPage(0xABC, 1, page)) {
      std::error_code error;
      if (std::filesystem::file_size(page, error) > scanbox::kMaxBoxPageBytes) __builtin_trap();
    } else if (std::filesystem::exists(page)) {
      __builtin_trap();  // a failed download leaves no page file
    }
  }
  return 0;
}
