// Scan box answers from a device: any bytes, parsed as the answer of each of Pagemill's commands,
// fill at most the tables' records with texts that end within their fields.
#include <cstdint>
#include <functional>
#include <memory>

#include "parsed_answer.h"
#include "scan_box_operations.h"

namespace {

// A device that answers every command with the same bytes.
class BytesLink : public pagemill::BoxLink {
 public:
  BytesLink(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Exchange(const pagemill::BoxCommand& command, const std::function<bool(IStiDevice*)>& afterAnswer) override {
    command.Api().HttpXmlCmdReset(command.Handle());
    return command.Api().HttpXmlCmdParseResponse(command.Handle(), data_, static_cast<unsigned>(size_)) &&
           (!afterAnswer || afterAnswer(nullptr));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

using scanbox_testing::Api;

template <std::size_t N>
void CheckEnded(const WCHAR (&field)[N]) {
  if (field[N - 1] != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  BytesLink device(data, size);
  const auto tables = std::make_unique<pagemill::ScanBoxTables>();
  pagemill::ListScanBox(device, Api(), *tables, u"USB");
  if (tables->folderCount < 1 || tables->folderCount > static_cast<int>(pagemill::kBoxFolderRecords)) __builtin_trap();
  for (const pagemill::BoxFolderRecord& folder : tables->folders) CheckEnded(folder.folderName);

  pagemill::BoxFolderRecord locked{};
  locked.folderId = 0x2A;
  locked.attribute = 0x10;
  int error = 0;
  pagemill::ListBoxFolder(device, Api(), *tables, locked, u"1234", error);
  if (tables->documentCount < -1 || tables->documentCount > static_cast<int>(pagemill::kBoxDocumentRecords))
    __builtin_trap();
  for (const pagemill::BoxDocumentRecord& document : tables->documents) {
    CheckEnded(document.folderName);
    CheckEnded(document.fileName);
    CheckEnded(document.timestamp);
  }
  PageImageInfo info{};
  pagemill::GetImageInfo(device, Api(), 0xABC, 12, info);
  pagemill::DeleteBoxDocument(device, Api(), 0xABC, &error);
  return 0;
}
