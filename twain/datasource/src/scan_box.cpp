#include "twain_datasource/scan_box.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "scanbox/box_answer.h"
#include "scanbox/box_job.h"
#include "twain_datasource/pending_error.h"

namespace tavds {

namespace {

struct CommandDeleter {
  void operator()(void* command) const { HttpXmlCmdRelease(command); }
};
using Command = std::unique_ptr<void, CommandDeleter>;

// Identifiers as at least eight upper-case hexadecimal digits.
constexpr int kIdFormat = 8;

// A command with "version" 2 and JOB { COMMAND, TYPE STORAGE, PARAM { STORAGE { fill } } }.
Command BuildCommand(const char* word, int operation, const std::function<void(HXMLCMD)>& fill) {
  Command command(HttpXmlCmdCreate(ScanBoxElementNames));
  BuildBoxJob(XmlApi(), command.get(), word, operation, fill);
  return command;
}

void NoElements(HXMLCMD) {}

std::function<void()>& RequestFailureHandler() {
  static std::function<void()> handler;
  return handler;
}

void RequestFailed() {
  if (RequestFailureHandler()) RequestFailureHandler()();
}

// Reads the answer with every CODE judged by ReportPendingError: a refusal ends the walk with
// false. A CODE is shown to `visitor.code` first, when it is set (its answer is not asked).
bool ReadJudged(HXMLCMD command, BoxAnswerVisitor visitor) {
  visitor.code = [seen = std::move(visitor.code)](std::optional<int> code) {
    if (seen) seen(code);
    SetPendingError(code.value_or(kNoPendingError));
    return ReportPendingError();
  };
  return ReadBoxAnswer(XmlApi(), command, visitor);
}

// The transport made ready for commands until the session ends; a transport that cannot be made
// ready is reported.
class Session {
 public:
  explicit Session(BoxTransport& transport) : transport_(transport), ready_(transport.Begin()) {
    if (!ready_) ReportPendingError();
  }
  ~Session() {
    if (ready_) transport_.End();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool Ready() const { return ready_; }

 private:
  BoxTransport& transport_;
  const bool ready_;
};

// One command of a session: sent, its answer read.
bool Exchange(BoxTransport& transport, HXMLCMD command, const BoxAnswerVisitor& visitor = {}) {
  if (!command) {
    SetPendingError(323);
    ReportPendingError();
    return false;
  }
  if (!transport.Exchange(command)) {
    ReportPendingError();
    return false;
  }
  return ReadJudged(command, visitor);
}

bool Run(BoxTransport& transport, HXMLCMD command, const BoxAnswerVisitor& visitor = {}) {
  const Session session(transport);
  return session.Ready() && Exchange(transport, command, visitor);
}

bool FailDownload(int code) {
  SetPendingError(code);
  ReportPendingError();
  return false;
}

// GETFILE and its GETDATA blocks into `file`.
bool DownloadInto(BoxTransport& transport, DWORD fileId, int page, std::FILE* file) {
  const Command getFile = BuildCommand("GETFILE", kOpGetFile, [&](HXMLCMD handle) {
    HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdFormat);
    HttpXmlCmdAddElementInt(handle, kPageNumber, page);
  });
  if (!Exchange(transport, getFile.get())) return false;
  if (!file) return FailDownload(339);
  std::uint64_t written = 0;
  // A device that never sends its last block is given up on.
  for (std::uint32_t block = 0; block < kMaxBoxBlocks; ++block) {
    const Command getData = BuildCommand("GETDATA", kOpGetData, NoElements);
    std::optional<int> code;  // the first CODE
    std::uint64_t size = 0;
    const bool walked = Exchange(transport, getData.get(),
                                 {.code =
                                      [&](std::optional<int> each) {
                                        if (!code) code = each.value_or(kNoPendingError);
                                        return true;
                                      },
                                  .value =
                                      [&](const BoxValue& value) {
                                        if (value.tag == kDataSize) size = value.number;
                                      }});
    if (!walked) return false;
    if (size > kMaxBoxBlockBytes || written + size > kMaxBoxPageBytes) return FailDownload(339);
    if (size > 0) {
      const std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
      if (!block || !transport.ReadBlock(block.get(), static_cast<DWORD>(size)) ||
          std::fwrite(block.get(), 1, size, file) != size)
        return FailDownload(339);
      written += size;
    }
    if (code == 603) return std::fflush(file) == 0 || FailDownload(339);
  }
  return FailDownload(339);
}

}  // namespace

void SetRequestFailureHandler(std::function<void()> handler) { RequestFailureHandler() = std::move(handler); }

const HttpXmlApiTable& XmlApi() {
  static const HttpXmlApiTable table = [] {
    HttpXmlApiTable filled{};
    GetHTTPXML(&filled, sizeof filled);
    return filled;
  }();
  return table;
}

bool HttpBoxTransport::Exchange(HXMLCMD command) {
  if (host_.empty()) return false;
  HXMLNET connection = HttpXmlNetCreate(host_.c_str());
  const bool posted = HttpXmlNetPost(connection, port_, "/ScanBox.cgi", command);
  if (!posted && HttpXmlNetGetError(connection) != HTTPXML_ERROR_CANCELLED) SetPendingError(329);
  HttpXmlNetRelease(connection);
  if (!posted) RequestFailed();
  return posted;
}

bool HttpBoxTransport::LoadPage(DWORD fileId, int page, const std::string& pagePath) {
  return LoadImageRequest(host_, port_, fileId, page, pagePath);
}

bool ListScanBox(BoxTransport& transport, std::vector<ScanBoxFolderEntry>& folders) {
  folders.resize(1);
  const Command command = BuildCommand("LIST", kOpList, NoElements);
  const bool listed = Run(transport, command.get(),
                          {.entry = [&](int) { folders.emplace_back(); },
                           // Elements before the first folder, and ROOTNAME, are the root's.
                           .value = [&](const BoxValue& value) { StoreBoxValue(folders[value.entry + 1], value); },
                           .maxEntries = kMaxBoxFolders});
  if (!listed) folders.resize(1);
  return listed;
}

bool ListBoxFolder(BoxTransport& transport, const ScanBoxFolderEntry& folder, const char* password,
                   std::vector<ScanBoxDocumentEntry>& entries) {
  entries.clear();
  const Command command = BuildCommand("LIST", kOpList, [&](HXMLCMD handle) {
    if (folder.attribute & kEntryProtected) HttpXmlCmdAddElement(handle, kPassword, password ? password : "");
    HttpXmlCmdAddElementHex(handle, kFolderId, folder.folderId, kIdFormat);
  });
  const bool listed = Run(transport, command.get(),
                          {.entry = [&](int) { entries.emplace_back(); },
                           .value =
                               [&](const BoxValue& value) {
                                 if (value.entry >= 0) StoreBoxValue(entries[value.entry], value);
                               },
                           .maxEntries = kMaxBoxDocuments});
  if (!listed) entries.clear();
  return listed;
}

bool GetBoxImageInfo(BoxTransport& transport, DWORD fileId, int page, BoxPageInfo& info) {
  const Command command = BuildCommand("GETIMAGEINFO", kOpGetImageInfo, [&](HXMLCMD handle) {
    HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdFormat);
    HttpXmlCmdAddElementInt(handle, kPage, page);
  });
  return Run(transport, command.get(), {.value = [&](const BoxValue& value) { StoreBoxValue(info, value); }});
}

bool DeleteBoxDocument(BoxTransport& transport, DWORD fileId) {
  const Command command = BuildCommand(
      "DELETE", kOpDelete, [&](HXMLCMD handle) { HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdFormat); });
  return Run(transport, command.get());
}

bool RenameBoxEntry(BoxTransport& transport, DWORD id, const char* newName, bool isDocument, DWORD attribute,
                    const char* password) {
  const Command command = BuildCommand("RENAME", kOpRename, [&](HXMLCMD handle) {
    HttpXmlCmdAddElementHex(handle, kFolderId, id, kIdFormat);
    HttpXmlCmdAddElement(handle, isDocument ? kFileName : kFolderName, newName ? newName : "");
    if (attribute & kEntryProtected) HttpXmlCmdAddElement(handle, kPassword, password ? password : "");
  });
  return Run(transport, command.get());
}

bool LoadImageRequest(const std::string& host, int port, DWORD fileId, int page, const std::string& pagePath) {
  if (host.empty()) return false;
  const Command command(HttpXmlCmdCreate(ScanBoxElementNames));
  char fileIdText[12];
  std::snprintf(fileIdText, sizeof fileIdText, "%08X", static_cast<unsigned>(fileId));
  HttpXmlCmdAddParam(command.get(), "FileID", fileIdText);
  HttpXmlCmdAddParam(command.get(), "PageNumber", std::to_string(page).c_str());
  HXMLNET connection = HttpXmlNetCreate(host.c_str());
  const bool loaded =
      command && HttpXmlNetGetToFile(connection, port, "/loadimg.cgi", command.get(), pagePath.c_str(), 0);
  const bool cancelled = !loaded && HttpXmlNetGetError(connection) == HTTPXML_ERROR_CANCELLED;
  HttpXmlNetRelease(connection);
  if (loaded) return true;
  if (!cancelled) {
    SetPendingError(339);
    ReportPendingError();
  }
  RequestFailed();
  return false;
}

bool DownloadBoxPage(BoxTransport& transport, DWORD fileId, int page, const std::string& pagePath) {
  const Session session(transport);
  if (!session.Ready()) return false;
  // The page file is made anew, so no tail of an older file outlives the download.
  std::FILE* file = std::fopen(pagePath.c_str(), "wb");
  bool loaded = DownloadInto(transport, fileId, page, file);
  if (file && std::fclose(file) != 0 && loaded) loaded = FailDownload(339);
  if (!loaded) std::remove(pagePath.c_str());
  return loaded;
}

}  // namespace tavds
