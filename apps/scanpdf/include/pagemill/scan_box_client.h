#pragma once

// Pagemill's client of one device's scan box: the device record of the settings, reached over the
// network through the XML command library or over USB through Still Image and the same library.
// Every operation picks its transport by the record's USB flag and fills that transport's own
// process-wide tables; the commands are the one scan box client's (scanbox/box_client.h) with
// Pagemill's rules. Over USB each command opens, locks, uses and releases its own Still Image
// connection. Results are the callers' to turn into messages.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pagecodec/pagecodec.h"
#include "pagemill/libraries.h"
#include "pagemill/settings.h"
#include "platform/types.h"

namespace scanbox {
class BoxClient;
}

namespace pagemill {

inline constexpr std::size_t kBoxFolderRecords = 128;
inline constexpr std::size_t kBoxDocumentRecords = 256;
inline constexpr std::size_t kBoxNameChars = 16;
inline constexpr std::size_t kBoxTimestampChars = 24;
inline constexpr std::size_t kBoxPasswordChars = 4;

struct BoxFolderRecord {
  DWORD treeItem = 0;  // the main dialog's tree item of the folder
  DWORD folderId = 0;
  WCHAR folderName[kBoxNameChars + 1] = {};
  DWORD attribute = 0;  // 0x10: protected by the box password
};

struct BoxDocumentRecord {
  DWORD attribute = 0;
  DWORD folderId = 0;
  WCHAR folderName[kBoxNameChars + 1] = {};
  DWORD fileId = 0;
  WCHAR fileName[kBoxNameChars + 1] = {};  // shown as the "File Number"
  WCHAR timestamp[kBoxTimestampChars + 1] = {};
  DWORD pages = 0;
  DWORD imageFormat = 0;  // 0 TIFF, black-and-white; 1 JPEG, colour
};

// One transport's listing: record 0 of the folders is the box root; the document count is -1
// while no folder is listed.
struct ScanBoxTables {
  std::array<BoxFolderRecord, kBoxFolderRecords> folders{};
  int folderCount = 0;
  std::array<BoxDocumentRecord, kBoxDocumentRecords> documents{};
  int documentCount = -1;
  std::u16string password;  // of the last folder listing; emptied when one fails
};
ScanBoxTables& NetTables();
ScanBoxTables& UsbTables();

// The document table as the main dialog's lists show it.
struct BoxDocumentLists {
  std::vector<std::u16string> names;
  std::vector<std::u16string> timestamps;
  std::vector<std::u16string> pages;  // "%d"
  std::vector<DWORD> formats;
};

class ScanBoxClient {
 public:
  // The libraries stay the caller's and must outlive the client.
  ScanBoxClient(const MFPInfo& device, const CHttpXMLLibrary& xml, const CStidllLibrary& stillImage);

  // The device internal name over USB, else the IPv4 address; empty when no device is chosen.
  const std::u16string& Target() const;
  ScanBoxTables& Tables() const;

  // 1 when the answer said 600 or listed a folder, the answer's other CODE, 0 when nothing came
  // back. `names` gets every folder name, root first.
  int ListRoot(std::vector<std::u16string>& names);
  // Lists the folder holding `treeItem`, or without one the folder of `folderIndex`: 1 or 0. The
  // root lists nothing; `error` gets a CODE other than 600.
  int ListFolder(DWORD treeItem, int folderIndex, const std::u16string& password, int& error);
  // Downloads a page into the save work folder and asks for its image information: 1 when both
  // succeed.
  int LoadPage(int documentIndex, int page, PageImageInfo& info);
  // Downloads a page into the preview work folder.
  int LoadPreviewPage(int documentIndex, int page);
  int DeleteDocument(int documentIndex, int* error = nullptr);

  std::u16string FolderName(int index) const;
  // 0 for handle 0, the record index holding `treeItem`, or -1.
  int FolderIndexOf(DWORD treeItem) const;
  // The folder of `treeItem`, or without one the folder of `folderIndex`.
  bool IsFolderProtected(DWORD treeItem, int folderIndex) const;
  BoxDocumentLists DocumentLists() const;

  // The page file of a document's page in `folder`: "<file id %08X>_<page>.tif" or ".jpg"; empty
  // for another image format.
  static std::filesystem::path PageFile(const std::filesystem::path& folder, const BoxDocumentRecord& document,
                                        int page);

 private:
  // Runs `work` with a client over this device's transport (the record's USB flag).
  template <class Work>
  auto WithBox(const Work& work) const;
  int LoadInto(const std::filesystem::path& folder, int documentIndex, int page);

  MFPInfo device_;
  std::u16string target_;
  const CHttpXMLLibrary& xml_;
  const CStidllLibrary& stillImage_;
};

// Sorts the lists and `tables`' documents by time stamp, oldest first (equal or unreadable
// stamps keep their order); exchanged stamps are rewritten as "%Y/%m/%d %H:%M:%S".
void SortDocumentsByTime(BoxDocumentLists& lists, ScanBoxTables& tables);

// The Still Image devices whose "MatchingDeviceId" carries the maker's USB vendor id: their
// descriptions, an empty address each and their internal names. Nothing without Still Image.
void FindUsbScanner(const CStidllLibrary& stillImage, std::vector<std::u16string>& names,
                    std::vector<std::u16string>& addresses, std::vector<std::u16string>& internalNames);

// The devices the search library finds on the network: names and IPv4 addresses.
void SearchDevices(const CSearchAgentLibrary& search, std::vector<std::u16string>& names,
                   std::vector<std::u16string>& addresses, HWND parent, WORD searchPort);

// Shows (true) and hides (false) the wait cursor around every scan box command and page
// download, from whatever thread runs it; the program's windows install it (ShowWaitCursor), plain
// code runs without one.
void SetScanBoxBusyCursor(std::function<void(bool busy)> show);

// The wait cursor for the time of a scan box exchange.
class ScanBoxBusy {
 public:
  ScanBoxBusy();
  ~ScanBoxBusy();
  ScanBoxBusy(const ScanBoxBusy&) = delete;
  ScanBoxBusy& operator=(const ScanBoxBusy&) = delete;
};

}  // namespace pagemill
