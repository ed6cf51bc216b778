#include "pagemill/scan_box_client.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "pagemill/work_folders.h"
#include "platform/text.h"
#include "scan_box_link.h"
#include "scan_box_operations.h"
#include "scanbox/box_answer.h"
#include "scanbox/scan_box_protocol.h"
#include "scanbox/usb_exchange.h"

namespace pagemill {

using namespace scanbox;

ScanBoxTables& NetTables() {
  static ScanBoxTables tables;
  return tables;
}

ScanBoxTables& UsbTables() {
  static ScanBoxTables tables;
  return tables;
}

namespace {

// Identifiers as eight upper-case hexadecimal digits.
constexpr int kIdDigits = 8;

template <std::size_t N>
void CopyText(WCHAR (&field)[N], std::u16string_view text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

void NoElements(HXMLCMD) {}

bool IsTransferCode(int code) { return code >= kCodeOk && code <= kCodeEndOfFile; }

// The judge of the root listing and the image information: CODE 600 makes `result` 1, another
// CODE (0 for none readable) stands as the result and ends the walk.
std::function<bool(std::optional<int>)> CodeAsResult(int& result) {
  return [&result](std::optional<int> code) {
    result = code.value_or(0);
    if (result != kCodeOk) return false;
    result = 1;
    return true;
  };
}

}  // namespace

// The root listing into `tables`: 1 when the answer said 600 or listed a folder, its other CODE,
// or 0.
int ListScanBox(BoxLink& link, const HttpXmlApiTable& api, ScanBoxTables& tables, std::u16string_view rootName) {
  tables.folders = {};
  BoxFolderRecord& root = tables.folders[0];
  root.attribute = 1;
  CopyText(root.folderName, rootName);
  int folders = 0;
  int result = 0;
  BoxCommand command(api);
  command.Build("LIST", kOpList, NoElements);
  if (link.Exchange(command)) {
    ReadBoxAnswer(api, command.Handle(),
                  {.code = CodeAsResult(result),
                   .entry =
                       [&](int entry) {
                         tables.folders[static_cast<std::size_t>(entry) + 1] = {};
                         folders = entry + 1;
                         result = 1;
                       },
                   // Elements before the first folder, and ROOTNAME, are the root's.
                   .value = [&](const BoxValue& value) { StoreBoxValue(tables.folders[value.entry + 1], value); },
                   .maxEntries = kBoxFolderRecords - 1});
  }
  tables.folderCount = folders + 1;
  return result;
}

// A folder listing into `tables`: 1 or 0; `error` gets a CODE other than 600.
int ListBoxFolder(BoxLink& link, const HttpXmlApiTable& api, ScanBoxTables& tables, const BoxFolderRecord& folder,
                  const std::u16string& password, int& error) {
  tables.documentCount = -1;
  if (folder.folderId == 0) return 0;
  tables.password = password.substr(0, kBoxPasswordChars);
  BoxCommand command(api);
  command.Build("LIST", kOpList, [&](HXMLCMD handle) {
    if (folder.attribute & kEntryProtected)
      api.HttpXmlCmdAddElement(handle, kPassword, platform::WideToAnsi(tables.password).c_str());
    api.HttpXmlCmdAddElementHex(handle, kFolderId, folder.folderId, kIdDigits);
  });
  int documents = 0;
  int result = 0;
  if (link.Exchange(command)) {
    ReadBoxAnswer(api, command.Handle(),
                  {.code =
                       [&](std::optional<int> code) {
                         if (code == kCodeOk) {
                           result = 1;
                           return true;
                         }
                         error = code.value_or(0);
                         return false;
                       },
                   .entry =
                       [&](int entry) {
                         tables.documents[static_cast<std::size_t>(entry)] = {};
                         documents = entry + 1;
                         result = 1;
                       },
                   // Elements before the first entry belong to none.
                   .value =
                       [&](const BoxValue& value) {
                         if (value.entry >= 0) StoreBoxValue(tables.documents[value.entry], value);
                       },
                   .maxEntries = kBoxDocumentRecords});
    tables.documentCount = documents;
  }
  if (result == 0) tables.password.clear();
  return result;
}

// GETIMAGEINFO of a page (its number in decimal): 1 with CODE 600, the answer's other CODE, or 0.
int GetImageInfo(BoxLink& link, const HttpXmlApiTable& api, DWORD fileId, int page, PageImageInfo& info) {
  BoxCommand command(api);
  command.Build("GETIMAGEINFO", kOpGetImageInfo, [&](HXMLCMD handle) {
    api.HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdDigits);
    api.HttpXmlCmdAddElementInt(handle, kPage, page);
  });
  int result = 0;
  if (!link.Exchange(command)) return 0;
  ReadBoxAnswer(api, command.Handle(),
                {.code = CodeAsResult(result), .value = [&](const BoxValue& value) { StoreBoxValue(info, value); }});
  return result;
}

int DeleteBoxDocument(BoxLink& link, const HttpXmlApiTable& api, DWORD fileId, int* error) {
  BoxCommand command(api);
  command.Build("DELETE", kOpDelete,
                [&](HXMLCMD handle) { api.HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdDigits); });
  int result = 0;
  if (!link.Exchange(command)) return 0;
  ReadBoxAnswer(api, command.Handle(), {.code = [&](std::optional<int> code) {
                  if (code == kCodeOk) {
                    result = 1;
                    return true;
                  }
                  if (error) *error = code.value_or(0);
                  result = 0;
                  return false;
                }});
  return result;
}

// GET "/loadimg.cgi?FileID=%08X&PageNumber=%d" into the page file.
int NetLoadPageImage(const HttpXmlApiTable& api, const std::string& host, int port, DWORD fileId, int page,
                     const std::filesystem::path& file) {
  if (host.empty()) return 0;
  const ScanBoxBusy busy;
  // A page request carries no "version".
  BoxCommand command(api);
  if (!command.Handle()) return 0;
  api.HttpXmlCmdReset(command.Handle());
  char fileIdText[12];
  std::snprintf(fileIdText, sizeof fileIdText, "%08X", static_cast<unsigned>(fileId));
  api.HttpXmlCmdAddParam(command.Handle(), "FileID", fileIdText);
  api.HttpXmlCmdAddParam(command.Handle(), "PageNumber", std::to_string(page).c_str());
  HXMLNET connection = api.HttpXmlNetCreate(host.c_str());
  const bool loaded =
      api.HttpXmlNetGetToFile(connection, port, "/loadimg.cgi", command.Handle(), file.string().c_str(), 0);
  api.HttpXmlNetRelease(connection);
  return loaded ? 1 : 0;
}

namespace {

// The first CODE of an answer, 0 when it has none.
int AnswerCode(const BoxCommand& command) {
  int code = 0;
  ReadBoxAnswer(command.Api(), command.Handle(), {.code = [&](std::optional<int> first) {
                  code = first.value_or(0);
                  return false;
                }});
  return code;
}

// GETDATA blocks appended to `out` until the block whose CODE is 603; each block is read while
// its exchange still holds the device.
bool UsbReadPageData(BoxLink& link, const HttpXmlApiTable& api, std::ofstream& out) {
  unsigned long long written = 0;
  for (unsigned count = 0; count < kMaxBoxBlocks; ++count) {
    BoxCommand command(api);
    command.Build("GETDATA", kOpGetData, NoElements);
    int code = 0;
    const bool exchanged = link.Exchange(command, [&](IStiDevice* device) {
      DWORD size = 0;
      ReadBoxAnswer(api, command.Handle(),
                    {.code =
                         [&](std::optional<int> each) {
                           if (code == 0) code = each.value_or(0);
                           return true;
                         },
                     .value =
                         [&](const BoxValue& value) {
                           if (value.tag == kDataSize) size = value.number;
                         }});
      // The size is the device's word: bounded before anything is allocated for it.
      if (!device || !IsTransferCode(code) || size > kMaxBoxBlockBytes || written + size > kMaxBoxPageBytes)
        return false;
      if (size == 0) return true;
      const std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
      if (!block || !ReadUsbExactly(*device, block.get(), size)) return false;
      written += size;
      return static_cast<bool>(out.write(block.get(), size));
    });
    if (!exchanged) return false;
    if (code == kCodeEndOfFile) return static_cast<bool>(out.flush());
  }
  return false;
}

}  // namespace

// GETFILE, then its blocks into the page file, made anew; a failed download leaves no file.
int UsbLoadPageImage(BoxLink& link, const HttpXmlApiTable& api, DWORD fileId, int page,
                     const std::filesystem::path& file) {
  BoxCommand command(api);
  command.Build("GETFILE", kOpGetFile, [&](HXMLCMD handle) {
    api.HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdDigits);
    api.HttpXmlCmdAddElementInt(handle, kPageNumber, page);
  });
  if (!link.Exchange(command) || !IsTransferCode(AnswerCode(command))) return 0;
  bool loaded;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    loaded = out && UsbReadPageData(link, api, out);
    out.close();
    loaded = loaded && !out.fail();
  }
  if (!loaded) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return loaded ? 1 : 0;
}

ScanBoxClient::ScanBoxClient(const MFPInfo& device, const CHttpXMLLibrary& xml, const CStidllLibrary& stillImage)
    : device_(device),
      target_(device.isUSB ? device.deviceInternalName : device.ipv4Address),
      xml_(xml),
      stillImage_(stillImage) {}

const std::u16string& ScanBoxClient::Target() const { return target_; }

ScanBoxTables& ScanBoxClient::Tables() const { return device_.isUSB ? UsbTables() : NetTables(); }

std::unique_ptr<BoxLink> ScanBoxClient::Link() const {
  if (device_.isUSB) return std::make_unique<UsbBoxLink>(stillImage_.StiCreateInstanceW, target_);
  return std::make_unique<NetBoxLink>(platform::WideToAnsi(target_), device_.httpPortNumber);
}

int ScanBoxClient::ListRoot(std::vector<std::u16string>& names) {
  ScanBoxTables& tables = Tables();
  const int result = ListScanBox(*Link(), xml_.table, tables, device_.isUSB ? u"USB" : target_);
  names.clear();
  for (int i = 0; i < tables.folderCount; ++i) names.emplace_back(tables.folders[i].folderName);
  return result;
}

int ScanBoxClient::ListFolder(DWORD treeItem, int folderIndex, const std::u16string& password, int& error) {
  const int index = treeItem != 0 ? FolderIndexOf(treeItem) : folderIndex;
  ScanBoxTables& tables = Tables();
  if (index <= 0 || index >= tables.folderCount) return 0;
  return ListBoxFolder(*Link(), xml_.table, tables, tables.folders[index], password, error);
}

std::filesystem::path ScanBoxClient::PageFile(const std::filesystem::path& folder, const BoxDocumentRecord& document,
                                              int page) {
  if (document.imageFormat > 1) return {};
  char name[40];
  std::snprintf(name, sizeof name, "%08X_%d.%s", static_cast<unsigned>(document.fileId), page,
                document.imageFormat == 0 ? "tif" : "jpg");
  return folder / name;
}

int ScanBoxClient::LoadInto(const std::filesystem::path& folder, int documentIndex, int page) {
  const ScanBoxTables& tables = Tables();
  if (documentIndex < 0 || documentIndex >= tables.documentCount) return 0;
  const BoxDocumentRecord& document = tables.documents[documentIndex];
  const std::filesystem::path file = PageFile(folder, document, page);
  if (document.fileId == 0 || file.empty() || folder.empty()) return 0;
  if (device_.isUSB) return UsbLoadPageImage(*Link(), xml_.table, document.fileId, page, file);
  return NetLoadPageImage(xml_.table, platform::WideToAnsi(target_), device_.httpPortNumber, document.fileId, page,
                          file);
}

int ScanBoxClient::LoadPage(int documentIndex, int page, PageImageInfo& info) {
  if (!LoadInto(GetWorkFolders().save, documentIndex, page)) return 0;
  const DWORD fileId = Tables().documents[documentIndex].fileId;
  return GetImageInfo(*Link(), xml_.table, fileId, page, info) == 1 ? 1 : 0;
}

int ScanBoxClient::LoadPreviewPage(int documentIndex, int page) {
  return LoadInto(GetWorkFolders().preview, documentIndex, page);
}

int ScanBoxClient::DeleteDocument(int documentIndex, int* error) {
  const ScanBoxTables& tables = Tables();
  if (documentIndex < 0 || documentIndex >= tables.documentCount) return 0;
  return DeleteBoxDocument(*Link(), xml_.table, tables.documents[documentIndex].fileId, error);
}

std::u16string ScanBoxClient::FolderName(int index) const { return Tables().folders.at(index).folderName; }

int ScanBoxClient::FolderIndexOf(DWORD treeItem) const {
  if (treeItem == 0) return 0;
  const ScanBoxTables& tables = Tables();
  for (int i = 0; i < tables.folderCount; ++i)
    if (tables.folders[i].treeItem == treeItem) return i;
  return -1;
}

bool ScanBoxClient::IsFolderProtected(DWORD treeItem, int folderIndex) const {
  const int index = treeItem != 0 ? FolderIndexOf(treeItem) : folderIndex;
  const ScanBoxTables& tables = Tables();
  return index >= 0 && index < tables.folderCount && (tables.folders[index].attribute & kEntryProtected);
}

BoxDocumentLists ScanBoxClient::DocumentLists() const {
  BoxDocumentLists lists;
  const ScanBoxTables& tables = Tables();
  for (int i = 0; i < tables.documentCount; ++i) {
    const BoxDocumentRecord& document = tables.documents[i];
    lists.names.emplace_back(document.fileName);
    lists.timestamps.emplace_back(document.timestamp);
    lists.pages.push_back(platform::Utf8ToWide(std::to_string(static_cast<int>(document.pages))));
    lists.formats.push_back(document.imageFormat);
  }
  return lists;
}

}  // namespace pagemill
