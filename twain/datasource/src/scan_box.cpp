#include "twain_datasource/scan_box.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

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

// Walks the answer in document order. CODE is judged by ReportPendingError (a refusal ends the
// walk with false); every other node goes to `visit`, which returns false to end the walk early.
bool WalkAnswer(HXMLCMD command, const std::function<bool(int tag, HXMLNODE node)>& visit) {
  for (HXMLNODE node = HttpXmlCmdFindFirst(command, -1); node; node = HttpXmlCmdFindNext(command, -1)) {
    const int tag = HttpXmlNodeGetTag(node);
    if (tag == kCode) {
      int code = kNoPendingError;
      HttpXmlNodeGetInt(node, &code);
      SetPendingError(code);
      if (!ReportPendingError()) return false;
    } else if (!visit(tag, node)) {
      break;
    }
  }
  return true;
}

bool IgnoreAll(int, HXMLNODE) { return true; }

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

// One command of a session: sent, its answer walked.
bool Exchange(BoxTransport& transport, HXMLCMD command, const std::function<bool(int, HXMLNODE)>& visit) {
  if (!command) {
    SetPendingError(323);
    ReportPendingError();
    return false;
  }
  if (!transport.Exchange(command)) {
    ReportPendingError();
    return false;
  }
  return WalkAnswer(command, visit);
}

bool Run(BoxTransport& transport, HXMLCMD command, const std::function<bool(int, HXMLNODE)>& visit) {
  const Session session(transport);
  return session.Ready() && Exchange(transport, command, visit);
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
  if (!Exchange(transport, getFile.get(), IgnoreAll)) return false;
  if (!file) return FailDownload(339);
  std::uint64_t written = 0;
  // A device that never sends its last block is given up on.
  for (std::uint32_t block = 0; block < kMaxBoxBlocks; ++block) {
    const Command getData = BuildCommand("GETDATA", kOpGetData, NoElements);
    int code = kNoPendingError;
    std::uint64_t size = 0;
    const bool walked = Exchange(transport, getData.get(), [&](int tag, HXMLNODE node) {
      unsigned value = 0;
      if (tag == kDataSize) size = HttpXmlNodeGetHex(node, &value) ? value : 0;
      return true;
    });
    if (!walked) return false;
    if (HXMLNODE node = HttpXmlCmdFindFirst(getData.get(), kCode)) HttpXmlNodeGetInt(node, &code);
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

template <std::size_t N>
void CopyText(char (&field)[N], HXMLNODE node) {
  const char* text = HttpXmlNodeGetText(node);
  std::snprintf(field, N, "%s", text ? text : "");
}

DWORD Hex(HXMLNODE node) {
  unsigned value = 0;
  return HttpXmlNodeGetHex(node, &value) ? value : 0;
}

int Decimal(HXMLNODE node) {
  int value = 0;
  return HttpXmlNodeGetInt(node, &value) ? value : 0;
}

}  // namespace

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
  return posted;
}

bool HttpBoxTransport::LoadPage(DWORD fileId, int page, const std::string& pagePath) {
  return LoadImageRequest(host_, port_, fileId, page, pagePath);
}

bool ListScanBox(BoxTransport& transport, std::vector<ScanBoxFolderEntry>& folders) {
  folders.resize(1);
  const Command command = BuildCommand("LIST", kOpList, NoElements);
  const bool listed = Run(transport, command.get(), [&](int tag, HXMLNODE node) {
    ScanBoxFolderEntry& entry = folders.back();
    switch (tag) {
      case kFolder:
      case kFile:
        if (folders.size() > kMaxBoxFolders) return false;
        folders.emplace_back();
        break;
      case kRootName:
        CopyText(folders.front().name, node);
        break;
      case kAttribute:
        entry.attribute = Hex(node);
        break;
      case kFolderId:
        entry.folderId = Hex(node);
        break;
      case kFolderName:
        CopyText(entry.name, node);
        break;
      default:
        break;
    }
    return true;
  });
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
  bool opened = false;
  const bool listed = Run(transport, command.get(), [&](int tag, HXMLNODE node) {
    if (tag == kFolder || tag == kFile) {
      if (entries.size() >= kMaxBoxDocuments) return false;
      entries.emplace_back();
      opened = true;
      return true;
    }
    if (!opened) return true;
    ScanBoxDocumentEntry& entry = entries.back();
    switch (tag) {
      case kAttribute:
        entry.attribute = Hex(node);
        break;
      case kFolderId:
        entry.folderId = Hex(node);
        break;
      case kFolderName:
        CopyText(entry.folderName, node);
        break;
      case kFileId:
        entry.fileId = Hex(node);
        break;
      case kFileName:
        CopyText(entry.fileName, node);
        break;
      case kTimestamp:
        CopyText(entry.timestamp, node);
        break;
      case kPages:
        entry.pages = static_cast<DWORD>(Decimal(node));
        break;
      case kImageFormat:
        entry.imageFormat = static_cast<DWORD>(Decimal(node));
        break;
      default:
        break;
    }
    return true;
  });
  if (!listed) entries.clear();
  return listed;
}

bool GetBoxImageInfo(BoxTransport& transport, DWORD fileId, int page, BoxPageInfo& info) {
  const Command command = BuildCommand("GETIMAGEINFO", kOpGetImageInfo, [&](HXMLCMD handle) {
    HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdFormat);
    HttpXmlCmdAddElementInt(handle, kPage, page);
  });
  return Run(transport, command.get(), [&](int tag, HXMLNODE node) {
    switch (tag) {
      case kXPixel:
        info.xPixel = Decimal(node);
        break;
      case kYPixel:
        info.yPixel = Decimal(node);
        break;
      case kXResolution:
        info.xResolution = Decimal(node);
        break;
      case kYResolution:
        info.yResolution = Decimal(node);
        break;
      default:
        break;
    }
    return true;
  });
}

bool DeleteBoxDocument(BoxTransport& transport, DWORD fileId) {
  const Command command = BuildCommand(
      "DELETE", kOpDelete, [&](HXMLCMD handle) { HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdFormat); });
  return Run(transport, command.get(), IgnoreAll);
}

bool RenameBoxEntry(BoxTransport& transport, DWORD id, const char* newName, bool isDocument, DWORD attribute,
                    const char* password) {
  const Command command = BuildCommand("RENAME", kOpRename, [&](HXMLCMD handle) {
    HttpXmlCmdAddElementHex(handle, kFolderId, id, kIdFormat);
    HttpXmlCmdAddElement(handle, isDocument ? kFileName : kFolderName, newName ? newName : "");
    if (attribute & kEntryProtected) HttpXmlCmdAddElement(handle, kPassword, password ? password : "");
  });
  return Run(transport, command.get(), IgnoreAll);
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
  if (loaded || cancelled) return loaded;
  SetPendingError(339);
  ReportPendingError();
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
