/*
 * Connects the data source to the scan box client for listing, image details, page loading,
 * renaming and deleting. A BoxClient is built for each call over a transport, with one shared set
 * of rules that turns the device's codes and the client's failures into pending errors. The HTTP
 * transport sets its own code first and then calls the request failure handler. Listings are
 * filled by callbacks while the answer is read, and a failed one is cut back so that no partial
 * entries remain.
 */
#include "twain_datasource/scan_box.h"

#include <optional>

#include "scanbox/box_answer.h"
#include "twain_datasource/pending_error.h"

namespace tavds {

namespace {

// Every CODE is judged by ReportPendingError; any other failure is reported with its pending
// error (the transport has set its own).
const BoxRules& SourceRules() {
  static const BoxRules rules{.acceptCode =
                                  [](int, std::optional<int> code) {
                                    // The code is set and used up at once, and the result decides
                                    // whether the client accepts the answer: 600 passes, while 339
                                    // shows its message and fails.
                                    SetPendingError(code.value_or(kNoPendingError));
                                    return ReportPendingError();
                                  },
                              .failed =
                                  [](BoxFailure failure) {
                                    // Other failures leave the code alone, so a 329 or 339 set by
                                    // the HTTP transport is the one reported.
                                    if (failure == BoxFailure::kNoCommand) SetPendingError(323);
                                    if (failure == BoxFailure::kPage) SetPendingError(339);
                                    ReportPendingError();
                                  },
                              .maxFolders = kMaxBoxFolders,
                              .maxDocuments = kMaxBoxDocuments};
  return rules;
}

BoxClient Client(BoxTransport& transport) { return BoxClient(XmlApi(), transport, SourceRules()); }

std::function<void()>& RequestFailureHandler() {
  static std::function<void()> handler;
  return handler;
}

void RequestFailed() {
  // Calling an empty std::function throws, and the handler is empty whenever no page has installed
  // one.
  if (RequestFailureHandler()) RequestFailureHandler()();
}

}  // namespace

void SetRequestFailureHandler(std::function<void()> handler) { RequestFailureHandler() = std::move(handler); }

const HttpXmlApiTable& XmlApi() { return xwire::LinkedXmlApi(); }

bool HttpBoxTransport::Exchange(HXMLCMD command) {
  if (NetBoxTransport::Exchange(command)) return true;
  // Other kinds of failure keep the code already pending; the handler is called either way.
  if (LastFailure() == Failure::kFailed) SetPendingError(329);
  RequestFailed();
  return false;
}

bool HttpBoxTransport::GetPage(HXMLCMD query, const std::filesystem::path& path) {
  if (NetBoxTransport::GetPage(query, path)) return true;
  if (LastFailure() == Failure::kFailed) SetPendingError(339);
  RequestFailed();
  return false;
}

bool ListScanBox(BoxTransport& transport, std::vector<ScanBoxFolderEntry>& folders) {
  // Entry 0 is the root and exists before any folder arrives. A value with entry -1 therefore
  // lands on the root, and one with entry 0 on folders[1].
  folders.resize(1);
  const bool listed =
      Client(transport)
          .ListRoot({.entry = [&](int) { folders.emplace_back(); },
                     // Elements before the first folder, and ROOTNAME, are the root's.
                     .value = [&](const BoxValue& value) { StoreBoxValue(folders[value.entry + 1], value); }})
          .Succeeded();
  // Drops folders added before the listing broke off, but keeps the root entry.
  if (!listed) folders.resize(1);
  return listed;
}

bool ListBoxFolder(BoxTransport& transport, const ScanBoxFolderEntry& folder, const char* password,
                   std::vector<ScanBoxDocumentEntry>& entries) {
  entries.clear();
  const bool listed = Client(transport)
                          .ListFolder(folder.folderId, folder.attribute, password ? password : "",
                                      {.entry = [&](int) { entries.emplace_back(); },
                                       .value =
                                           [&](const BoxValue& value) {
                                             // Values ahead of the first entry have a negative
                                             // index and belong to no document.
                                             if (value.entry >= 0) StoreBoxValue(entries[value.entry], value);
                                           }})
                          .Succeeded();
  if (!listed) entries.clear();
  return listed;
}

bool GetBoxImageInfo(BoxTransport& transport, DWORD fileId, int page, BoxPageInfo& info) {
  return Client(transport)
      .GetImageInfo(fileId, page, [&](const BoxValue& value) { StoreBoxValue(info, value); })
      .Succeeded();
}

bool DeleteBoxDocument(BoxTransport& transport, DWORD fileId) { return Client(transport).Delete(fileId).Succeeded(); }

// The id is a file id when isDocument is true and a folder id otherwise. A null name or password
// is sent as empty text.
bool RenameBoxEntry(BoxTransport& transport, DWORD id, const char* newName, bool isDocument, DWORD attribute,
                    const char* password) {
  return Client(transport)
      .Rename(id, newName ? newName : "", isDocument, attribute, password ? password : "")
      .Succeeded();
}

// The transport is made for this one page and is gone on return, so the caller needs only host and
// port.
bool LoadImageRequest(const std::string& host, int port, DWORD fileId, int page, const std::string& pagePath) {
  HttpBoxTransport transport(host, port);
  return Client(transport).GetPage(fileId, page, pagePath);
}

bool DownloadBoxPage(BoxTransport& transport, DWORD fileId, int page, const std::string& pagePath) {
  return Client(transport).DownloadPage(fileId, page, pagePath);
}

bool LoadBoxPage(BoxTransport& transport, DWORD fileId, int page, const std::string& pagePath) {
  return Client(transport).LoadPage(fileId, page, pagePath);
}

}  // namespace tavds
