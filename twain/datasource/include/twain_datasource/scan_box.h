#pragma once

// The data sources' side of the device's scan box, over the one client (scanbox/box_client.h)
// through a transport (HTTP or Still Image). Every CODE of an answer is judged at once by
// ReportPendingError; every other failure sets its pending error (323 no command, 339 a page) or
// keeps the transport's, and is reported.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "scanbox/box_client.h"
#include "scanbox/box_transport.h"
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

// Called after every post or page download over HTTP that failed, cancelled ones included (the
// scan box page then clears its list's selection); none when empty.
void SetRequestFailureHandler(std::function<void()> handler);

// The device over HTTP (POST "/ScanBox.cgi", pages by GET "/loadimg.cgi") at host and port: a
// failed command sets pending error 329, a failed page 339, unless the request was cancelled or
// there is no address.
class HttpBoxTransport : public NetBoxTransport {
 public:
  HttpBoxTransport(std::string host, int port) : NetBoxTransport(XmlApi(), std::move(host), port) {}
  bool Exchange(HXMLCMD command) override;
  bool GetPage(HXMLCMD query, const std::filesystem::path& path) override;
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

// One page the way the transport fetches pages: LoadImageRequest's GET over HTTP, DownloadBoxPage
// over Still Image. A failure is reported and leaves no page file.
bool LoadBoxPage(BoxTransport& transport, DWORD fileId, int page, const std::string& pagePath);

}  // namespace tavds
