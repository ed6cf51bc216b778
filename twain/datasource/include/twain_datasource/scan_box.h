#pragma once

// The device's scan box protocol: XML commands built with the command library by element index
// in ScanBoxElementNames, sent through a transport (HTTP or Still Image), and their answers read
// by the protocol's one reader (scanbox/box_answer.h). Every CODE of an answer is judged at once by
// ReportPendingError.
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "scanbox/scan_box_protocol.h"
#include "tavxwire/tavxwire.h"

namespace tavds {

// The protocol's element codes, operation codes and attribute bits are the data sources' own names.
using namespace scanbox;

// The command library's table, through which the hosts of the protocol share its code; empty when
// the library could not start (no command is made then).
const HttpXmlApiTable& XmlApi();

inline constexpr std::size_t kMaxBoxFolders = 128;    // folders of the root listing
inline constexpr std::size_t kMaxBoxDocuments = 256;  // entries of a folder listing

struct ScanBoxFolderEntry {
  void* treeItem = nullptr;  // the folder's node in the box browser
  DWORD folderId = 0;
  char name[17] = {};
  DWORD attribute = 0;
};

struct ScanBoxDocumentEntry {
  DWORD attribute = 0;
  DWORD folderId = 0;
  char folderName[17] = {};
  DWORD fileId = 0;  // 0 for a sub-folder entry
  char fileName[17] = {};
  char timestamp[25] = {};
  DWORD pages = 0;
  DWORD imageFormat = 0;  // 0 black-and-white TIFF pages, otherwise colour JPEG pages
};

struct BoxPageInfo {
  int xPixel = 0;
  int yPixel = 0;
  int xResolution = 0;
  int yResolution = 0;
};

// How a built command reaches the device and its answer comes back into the same command object.
// A failed step has set the pending error (or left it, for a cancelled request). Every command
// runs between Begin and End (a download holds them around all of its commands).
class BoxTransport {
 public:
  virtual ~BoxTransport() = default;
  // Makes the device ready for commands (USB: opens and locks it).
  virtual bool Begin() { return true; }
  virtual void End() {}
  virtual bool Exchange(HXMLCMD command) = 0;
  // Reads exactly `size` raw bytes that the device sends after an answer (GETDATA's block).
  virtual bool ReadBlock(void* /*buffer*/, DWORD /*size*/) { return false; }
  // Loads one page of a document into `pagePath`, the way this transport fetches pages; a failure
  // is reported and leaves no page file.
  virtual bool LoadPage(DWORD fileId, int page, const std::string& pagePath) = 0;
};

// Called after every post or page download over HTTP that failed, cancelled ones included (the
// scan box page then clears its list's selection); none when empty.
void SetRequestFailureHandler(std::function<void()> handler);

// The device over HTTP: POST "/ScanBox.cgi" to host and port; a failure sets pending error 329
// unless the request was cancelled.
class HttpBoxTransport : public BoxTransport {
 public:
  HttpBoxTransport(std::string host, int port) : host_(std::move(host)), port_(port) {}
  bool Exchange(HXMLCMD command) override;
  bool LoadPage(DWORD fileId, int page, const std::string& pagePath) override;

 private:
  std::string host_;
  int port_;
};

// Lists the root into `folders`: entry 0 is the root (its name kept unless the answer has
// ROOTNAME; elements before the first folder fill it), then at most 128 folders. A failed command reports and keeps
// only the root.
bool ListScanBox(BoxTransport& transport, std::vector<ScanBoxFolderEntry>& folders);

// Lists a folder (with `password` when its attribute has kEntryProtected): at most 256 entries;
// elements before the first entry are ignored.
bool ListBoxFolder(BoxTransport& transport, const ScanBoxFolderEntry& folder, const char* password,
                   std::vector<ScanBoxDocumentEntry>& entries);

bool GetBoxImageInfo(BoxTransport& transport, DWORD fileId, int page, BoxPageInfo& info);
bool DeleteBoxDocument(BoxTransport& transport, DWORD fileId);

// Renames a folder (id = folder id) or a document (id = its file id, sent as FOLDERID); the
// password goes with it when `attribute` has kEntryProtected.
bool RenameBoxEntry(BoxTransport& transport, DWORD id, const char* newName, bool isDocument, DWORD attribute,
                    const char* password);

// GET "/loadimg.cgi?FileID=%08X&PageNumber=%d" from host and port into `pagePath` (created anew).
// A failure sets pending error 339 unless the request was cancelled, and reports.
bool LoadImageRequest(const std::string& host, int port, DWORD fileId, int page, const std::string& pagePath);

// GETFILE, then GETDATA blocks appended to `pagePath` (created anew) until the block whose CODE
// is 603. A refused CODE ends it as the walk reports; a download beyond the bounds, a raw read
// that fails or falls short and a failed write set pending error 339 and report. On failure the page
// file is removed.
bool DownloadBoxPage(BoxTransport& transport, DWORD fileId, int page, const std::string& pagePath);

}  // namespace tavds
