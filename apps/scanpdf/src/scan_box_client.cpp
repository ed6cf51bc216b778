/*
 * Lists, downloads and deletes the documents of a scan box over the network or USB. Each public
 * operation opens a short session through WithBox, runs one command helper in it and closes it
 * again. Listings go into tables shared by the whole process, one set for network devices and one
 * for USB, and later calls address folders and documents by their index there. So ListRoot has to
 * come before ListFolder, and ListFolder before a page is loaded or a document deleted. There is
 * no locking around the tables.
 */
#include "pagemill/scan_box_client.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "pagemill/work_folders.h"
#include "platform/text.h"
#include "scan_box_link.h"
#include "scanbox/box_answer.h"
#include "scanbox/box_client.h"
#include "scanbox/box_transport.h"
#include "scanbox/scan_box_protocol.h"

namespace pagemill {

using namespace scanbox;

// The tables outlive the clients: one client may list the root and a later one, made for the same
// device, may use the result. A client for another network device overwrites them.
ScanBoxTables& NetTables() {
  static ScanBoxTables tables;
  return tables;
}

ScanBoxTables& UsbTables() {
  static ScanBoxTables tables;
  return tables;
}

namespace {

template <std::size_t N>
void CopyText(WCHAR (&field)[N], std::u16string_view text) {
  // Text that does not fit is cut so that the terminating zero always has room.
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

bool IsTransferCode(std::optional<int> code) { return code && *code >= kCodeOk && *code <= kCodeEndOfFile; }

// A download's commands take 600 to 603, every other command 600 alone; the client's answer is
// the result, so failures show nothing.
const BoxRules& PagemillRules() {
  // Static because callers receive a reference. The folder limit is one below the table size, as
  // record 0 belongs to the root.
  static const BoxRules rules{.acceptCode =
                                  [](int operation, std::optional<int> code) {
                                    if (operation == kOpGetFile || operation == kOpGetData) return IsTransferCode(code);
                                    return code == kCodeOk;
                                  },
                              .maxFolders = kBoxFolderRecords - 1,
                              .maxDocuments = kBoxDocumentRecords};
  return rules;
}

// NetListScanBox, UsbListScanBox: the root listing into `tables` (record 0 the root named
// `rootName`, then at most 127 folders): 1 when the answer said 600 or listed a folder, its other
// CODE, or 0.
int ListScanBox(BoxClient& client, ScanBoxTables& tables, std::u16string_view rootName) {
  tables.folders = {};
  BoxFolderRecord& root = tables.folders[0];
  root.attribute = 1;
  CopyText(root.folderName, rootName);
  int folders = 0;
  const BoxReply reply =
      client.ListRoot({.entry =
                           [&](int entry) {
                             // Entries count from 0 but records from 1, so entry 0 goes to record
                             // 1. A value with entry -1 lands in record 0, the root.
                             tables.folders[static_cast<std::size_t>(entry) + 1] = {};
                             folders = entry + 1;
                           },
                       // Elements before the first folder, and ROOTNAME, are the root's.
                       .value = [&](const BoxValue& value) { StoreBoxValue(tables.folders[value.entry + 1], value); }});
  // The root is counted even when nothing was answered, so the count is at least 1 after this
  // call.
  tables.folderCount = folders + 1;
  if (reply.refused) return reply.code;
  return reply.accepted || reply.entries > 0 ? 1 : 0;
}

// NetListBoxFolder, UsbListBoxFolder: a folder listing into `tables` (at most 256 documents): 1 or
// 0; `error` gets a CODE other than 600. A folder id of 0 sends nothing.
int ListBoxFolder(BoxClient& client, ScanBoxTables& tables, const BoxFolderRecord& folder,
                  const std::u16string& password, int& error) {
  // Marks the documents as not listed: the index checks in LoadInto and DeleteDocument then refuse
  // everything, and DocumentLists comes back empty.
  tables.documentCount = -1;
  if (folder.folderId == 0) return 0;
  tables.password = password.substr(0, kBoxPasswordChars);
  int documents = 0;
  const BoxReply reply = client.ListFolder(folder.folderId, folder.attribute, platform::WideToAnsi(tables.password),
                                           {.entry =
                                                [&](int entry) {
                                                  tables.documents[static_cast<std::size_t>(entry)] = {};
                                                  documents = entry + 1;
                                                },
                                            // Elements before the first entry belong to none.
                                            .value =
                                                [&](const BoxValue& value) {
                                                  if (value.entry >= 0)
                                                    StoreBoxValue(tables.documents[value.entry], value);
                                                }});
  // An answer without documents gives 0, which keeps an empty folder apart from one that never
  // answered (-1).
  if (reply.answered) tables.documentCount = documents;
  if (reply.refused) error = reply.code;
  // Unlike the root listing, a refused reply that still brought documents counts as 1 here, with
  // error set as well.
  const int result = reply.accepted || reply.entries > 0 ? 1 : 0;
  // The shared tables keep a password only for a folder that was listed successfully.
  if (result == 0) tables.password.clear();
  return result;
}

// NetGetImageInfo, UsbGetImageInfo: 1 with CODE 600, the answer's other CODE, or 0.
int GetImageInfo(BoxClient& client, DWORD fileId, int page, PageImageInfo& info) {
  // Values are stored as they arrive, so info may be partly filled even when the result is not 1.
  const BoxReply reply = client.GetImageInfo(fileId, page, [&](const BoxValue& value) { StoreBoxValue(info, value); });
  if (reply.refused) return reply.code;
  return reply.accepted ? 1 : 0;
}

// NetDeleteDocument, UsbDeleteDocument: 1 or 0; `error` (may be null) gets a CODE other than 600.
int DeleteBoxDocument(BoxClient& client, DWORD fileId, int* error) {
  const BoxReply reply = client.Delete(fileId);
  if (reply.refused && error) *error = reply.code;
  return reply.accepted && !reply.refused ? 1 : 0;
}

}  // namespace

ScanBoxClient::ScanBoxClient(const MFPInfo& device, const CHttpXMLLibrary& xml, const CStidllLibrary& stillImage)
    : device_(device),
      target_(device.isUSB ? device.deviceInternalName : device.ipv4Address),
      xml_(xml),
      stillImage_(stillImage) {}

const std::u16string& ScanBoxClient::Target() const { return target_; }

ScanBoxTables& ScanBoxClient::Tables() const { return device_.isUSB ? UsbTables() : NetTables(); }

namespace {

// Empty until the application installs a callback and again after it exits; ScanBoxBusy then does
// nothing.
std::function<void(bool)>& BusyCursor() {
  static std::function<void(bool)> show;
  return show;
}

}  // namespace

void SetScanBoxBusyCursor(std::function<void(bool busy)> show) { BusyCursor() = std::move(show); }

// Construction reports busy and destruction reports idle, so the cursor is restored on every way
// out of a scope, exceptions included.
ScanBoxBusy::ScanBoxBusy() {
  if (BusyCursor()) BusyCursor()(true);
}

ScanBoxBusy::~ScanBoxBusy() {
  if (BusyCursor()) BusyCursor()(false);
}

// The return type is deduced from the body, so this definition must stay above the functions that
// call it.
template <class Work>
auto ScanBoxClient::WithBox(const Work& work) const {
  // Declaration order matters: the client uses the transport and must be destroyed before it, and
  // the busy mark goes last, after the connection has been closed.
  const ScanBoxBusy busy;
  const HttpXmlApiTable& api = xml_.table;
  std::unique_ptr<BoxTransport> transport;
  if (device_.isUSB)
    transport = std::make_unique<UsbBoxLink>(api, stillImage_.StiCreateInstanceW, target_);
  else
    transport = std::make_unique<NetBoxTransport>(api, platform::WideToAnsi(target_), device_.httpPortNumber);
  BoxClient client(api, *transport, PagemillRules());
  return work(client);
}

int ScanBoxClient::ListRoot(std::vector<std::u16string>& names) {
  ScanBoxTables& tables = Tables();
  const int result =
      WithBox([&](BoxClient& client) { return ListScanBox(client, tables, device_.isUSB ? u"USB" : target_); });
  // The names are replaced on failure too and then hold at least the root.
  names.clear();
  for (int i = 0; i < tables.folderCount; ++i) names.emplace_back(tables.folders[i].folderName);
  return result;
}

int ScanBoxClient::ListFolder(DWORD treeItem, int folderIndex, const std::u16string& password, int& error) {
  // A tree item other than 0 takes precedence over folderIndex. An unknown item gives -1 and the
  // root is 0; the check below refuses both, as only real folders have documents to list.
  const int index = treeItem != 0 ? FolderIndexOf(treeItem) : folderIndex;
  ScanBoxTables& tables = Tables();
  if (index <= 0 || index >= tables.folderCount) return 0;
  return WithBox(
      [&](BoxClient& client) { return ListBoxFolder(client, tables, tables.folders[index], password, error); });
}

// File id 0x1A2B, page 3 and format 0 give 00001A2B_3.tif. A format other than 0 or 1 gives an
// empty path, which LoadInto treats as a failure.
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
  // An empty folder is refused because the name alone would be a path relative to the current
  // directory.
  if (document.fileId == 0 || file.empty() || folder.empty()) return 0;
  // NetLoadPageImage by the GET, UsbLoadPageImage by GETFILE and its GETDATA blocks (UsbReadPageData).
  return WithBox([&](BoxClient& client) { return client.LoadPage(document.fileId, page, file) ? 1 : 0; });
}

// Downloads the page into the save folder, then asks for its details in a second session. Any CODE
// from that second step becomes 0, and the downloaded file stays where it is.
int ScanBoxClient::LoadPage(int documentIndex, int page, PageImageInfo& info) {
  if (!LoadInto(GetWorkFolders().save, documentIndex, page)) return 0;
  const DWORD fileId = Tables().documents[documentIndex].fileId;
  return WithBox([&](BoxClient& client) { return GetImageInfo(client, fileId, page, info); }) == 1 ? 1 : 0;
}

int ScanBoxClient::LoadPreviewPage(int documentIndex, int page) {
  return LoadInto(GetWorkFolders().preview, documentIndex, page);
}

// The record is not removed from the table, so the other documents keep their indexes until the
// folder is listed again.
int ScanBoxClient::DeleteDocument(int documentIndex, int* error) {
  const ScanBoxTables& tables = Tables();
  if (documentIndex < 0 || documentIndex >= tables.documentCount) return 0;
  const DWORD fileId = tables.documents[documentIndex].fileId;
  return WithBox([&](BoxClient& client) { return DeleteBoxDocument(client, fileId, error); });
}

// The index is checked against the size of the table, not the number of folders listed: an unused
// record gives an empty name, while -1 or an index past the table throws.
std::u16string ScanBoxClient::FolderName(int index) const { return Tables().folders.at(index).folderName; }

// Tree item 0 stands for the root; an item that no listed folder carries gives -1.
int ScanBoxClient::FolderIndexOf(DWORD treeItem) const {
  if (treeItem == 0) return 0;
  const ScanBoxTables& tables = Tables();
  for (int i = 0; i < tables.folderCount; ++i)
    if (tables.folders[i].treeItem == treeItem) return i;
  return -1;
}

// Accepts the root, unlike ListFolder, and answers false for a folder that is not in the table.
bool ScanBoxClient::IsFolderProtected(DWORD treeItem, int folderIndex) const {
  const int index = treeItem != 0 ? FolderIndexOf(treeItem) : folderIndex;
  const ScanBoxTables& tables = Tables();
  return index >= 0 && index < tables.folderCount && (tables.folders[index].attribute & kEntryProtected);
}

// The four lists run in parallel, and position i in each is the document index the other methods
// expect.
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
