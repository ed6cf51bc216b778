// The cover page store's three commands, each a post of a request file and a read of the answer.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "leafwright/cover_page_store.h"
#include "leafwright/multipart_client.h"
#include "leafwright/trace_log.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// One port for the whole process. RequestOf reads it when a request is made, so a change reaches
// later requests only.
std::atomic<std::int32_t> storePort{80};

// The files of one command: head and data make up the request, and the answer file receives the
// reply.
struct CommandFiles {
  std::filesystem::path head;
  std::filesystem::path data;
  std::filesystem::path answer;
};

// A null data name leaves that path empty for the caller to fill, as SendCoverPageImage does with
// its image.
CommandFiles FilesOf(const std::filesystem::path& folder, const char* head, const char* data, const char* answer) {
  return {folder / (std::string(head) + ".XML"), data ? folder / (std::string(data) + ".XML") : std::filesystem::path(),
          folder / (std::string(answer) + ".XML")};
}

// The overload with an error code does not throw when the file is missing or cannot be removed, so
// cleaning up cannot turn a finished command into a failure.
void Remove(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The request's lines of the trace, after the command's words.
void TraceRequest(TraceLog& trace, const char* command, const CoverPageRequest& request) {
  trace.Trace("SEND %s PORT=%d", command, request.port);
  trace.Trace("SEND %s NETPATH=%s", command, platform::WideToUtf8(request.host).c_str());
  trace.Trace("SEND %s NETNAME=%s", command, platform::WideToUtf8(request.objectPath).c_str());
  trace.Trace("SEND %s LOCAL FILE=%s", command, request.dataFilePath.string().c_str());
  trace.Trace("SEND %s RET   FILE=%s", command, request.answerFilePath.string().c_str());
}

// The caller still has to set closingText before it posts the request.
CoverPageRequest RequestOf(const std::u16string& host, const char16_t* path, const CommandFiles& files) {
  return {host, path, files.head, files.data, files.answer, {}, storePort.load()};
}

}  // namespace

void SetStorePort(std::int32_t port) { storePort = port; }
std::int32_t StorePort() { return storePort.load(); }

StoreWorkFolder::StoreWorkFolder() {
  // mkdtemp makes the folder with mode 0700 under a name no other process holds.
  std::string pattern = (platform::KnownFolder(platform::Folder::Temp) / "Leafwright-XXXXXX").string();
  // mkdtemp writes the final name over the X's in the pattern, so the pattern is the path
  // afterwards. On failure path_ stays empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

StoreWorkFolder::~StoreWorkFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Fills the list up to a fixed number of slots in the order of their ids, with an entry holding
// only its id where the device gave none. A highest id of 3 gives 5 slots and one of 6 gives 20.
// Ids below 1 or above 20 are dropped, and of two entries with one id the first is kept.
std::vector<CoverPageEntry> StoreSlots(const std::vector<CoverPageEntry>& entries) {
  std::int32_t highest = 0;
  for (const CoverPageEntry& entry : entries) highest = std::max(highest, entry.slotId);
  const std::int32_t slots = highest > 5 ? 20 : 5;
  std::vector<CoverPageEntry> out;
  for (std::int32_t id = 1; id <= slots; ++id) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [id](const CoverPageEntry& entry) { return entry.slotId == id; });
    if (found != entries.end()) {
      out.push_back(*found);
    } else {
      out.push_back(CoverPageEntry{id, {}, {}, {}});
    }
  }
  return out;
}

// The path must start with a slash and hold no blank or control character, since in an HTTP
// request a space ends the path and a line end ends the line. "/cp/1.tif" passes, "cp/1.tif" and
// "/cp/a b" do not.
bool IsRequestableImagePath(std::u16string_view path) {
  if (path.empty() || path.front() != u'/') return false;
  for (const char16_t c : path)
    if (c <= u' ' || c == 0x7F) return false;
  return true;
}

// Returns 0 and replaces the entries, or returns -1 and leaves them as they were. The folder must
// exist, because the request and answer files are written there under fixed names; two calls at
// once therefore need separate folders.
int ListCoverPages(const std::filesystem::path& folder, const std::u16string& host,
                   std::vector<CoverPageEntry>& entries, TraceLog& trace, platform::Clock& clock) {
  constexpr const char* kCommand = "LISTCOVERPAGE";
  trace.Trace("SEND LISTCOVERPAGE START");
  const CommandFiles files = FilesOf(folder, "LIST_HEAD", "LIST_SEND", "LIST_RET");
  CoverPageRequest request = RequestOf(host, kStoreCommandPath, files);
  TraceRequest(trace, kCommand, request);
  trace.Trace("SEND LISTCOVERPAGE STEP 1 MAKE HEAD FILE");
  if (BuildMultipartBody(files.head) != 0) {
    trace.Trace("SEND LISTCOVERPAGE STEP 1 ERROR");
    return -1;
  }
  trace.Trace("SEND LISTCOVERPAGE STEP 2 ENCODE FILE");
  if (EncodeListRequest(files.data) != 0) {
    trace.Trace("SEND LISTCOVERPAGE STEP 2 ERROR");
    return -1;
  }
  // Without arguments BuildMultipartBody returns the text that ends the body, to follow the head
  // and the data.
  request.closingText = BuildMultipartBody();
  trace.Trace("SEND LISTCOVERPAGE STEP 3 POST");
  if (PostMultipart(request, clock) != 0) {
    trace.Trace("SEND LISTCOVERPAGE STEP 3 ERROR");
    return -1;
  }
  trace.Trace("SEND LISTCOVERPAGE STEP 4 DECODE RET");
  // Decoding appends to a list of its own, so a damaged answer or a refusal does not touch the
  // caller's entries.
  std::vector<CoverPageEntry> read;
  std::int32_t code = 0;
  if (DecodeListAnswer(files.answer, read, code) != 0) {
    trace.Trace("SEND LISTCOVERPAGE STEP 4 ERROR");
    return -1;
  }
  // The files go before the code is looked at, so a refusal by the device leaves none behind. The
  // error returns above leave theirs in the folder.
  Remove(files.head);
  Remove(files.data);
  Remove(files.answer);
  if (code != kStoreCodeSuccess) return -1;
  entries = StoreSlots(read);
  return 0;
}

// Works like ListCoverPages, but encodes the data before it makes the head. The service id is
// written only on success, so after -1 the caller's value is unchanged.
int CreateCoverPage(const std::filesystem::path& folder, const std::u16string& host, const FieldLayout& layout,
                    std::uint32_t& serviceId, TraceLog& trace, platform::Clock& clock) {
  trace.Trace("SEND CREATECOVERPAGE MSG START");
  trace.Trace("SEND CREATECOVERPAGE MSG COVERPAGEID=%d", layout.coverPageId);
  const CommandFiles files = FilesOf(folder, "CREATE_HEAD", "CREATE_SEND", "CREATE_RET");
  CoverPageRequest request = RequestOf(host, kStoreCommandPath, files);
  TraceRequest(trace, "CREATECOVERPAGE MSG", request);
  trace.Trace("SEND CREATECOVERPAGE MSG STEP 1 ENCODE CREATE");
  if (EncodeCreateRequest(files.data, layout) != 0) {
    trace.Trace("SEND CREATECOVERPAGE MSG STEP 1 ERROR");
    return -1;
  }
  trace.Trace("SEND CREATECOVERPAGE MSG STEP 2 MAKE HEAD");
  if (BuildMultipartBody(files.head) != 0) {
    trace.Trace("SEND CREATECOVERPAGE MSG STEP 2 ERROR");
    return -1;
  }
  request.closingText = BuildMultipartBody();
  trace.Trace("SEND CREATECOVERPAGE MSG STEP 3 POST");
  if (PostMultipart(request, clock) != 0) {
    trace.Trace("SEND CREATECOVERPAGE MSG STEP 3 ERROR");
    return -1;
  }
  trace.Trace("SEND CREATECOVERPAGE MSG STEP 4 DECODE RET");
  CoverPageAnswer answer;
  // DecodeAnswer returns 0 for any answer that holds a code, even a refusal, so the code has to be
  // compared as well. Either failure returns before the files are removed.
  if (DecodeAnswer(files.answer, answer) != 0 || answer.code != kStoreCodeSuccess) {
    trace.Trace("SEND CREATECOVERPAGE MSG STEP 4 ERROR");
    return -1;
  }
  Remove(files.head);
  Remove(files.data);
  Remove(files.answer);
  serviceId = answer.serviceId;
  return 0;
}

int SendCoverPageImage(const std::filesystem::path& folder, const std::u16string& host,
                       const std::filesystem::path& imageFile, std::uint32_t serviceId, TraceLog& trace,
                       platform::Clock& clock) {
  trace.Trace("SEND SEND_IMAGE START");
  CommandFiles files = FilesOf(folder, "CPIMG_HEAD", nullptr, "CPIMG_RET");
  // The image is posted from where it lies, without a copy in the folder.
  files.data = imageFile;
  CoverPageRequest request = RequestOf(host, kStoreImagePath, files);
  TraceRequest(trace, "SEND_IMAGE", request);
  trace.Trace("SEND SEND_IMAGE STEP 1 MAKE HEAD FILE");
  if (BuildMultipartBody(files.head, serviceId, 1) != 0) {
    trace.Trace("SEND SEND_IMAGE STEP 1 ERROR");
    return -1;
  }
  request.closingText = BuildMultipartBody();
  trace.Trace("SEND SEND_IMAGE STEP 2 POST FILE");
  if (PostMultipart(request, clock) != 0) {
    trace.Trace("SEND SEND_IMAGE STEP 2 ERROR");
    return -1;
  }
  trace.Trace("SEND SEND_IMAGE STEP 3 DECODE RET");
  CoverPageAnswer answer;
  if (DecodeAnswer(files.answer, answer) != 0 || answer.code != kStoreCodeSuccess) {
    trace.Trace("SEND SEND_IMAGE STEP 3 ERROR");
    return -1;
  }
  // The image file belongs to the caller and is kept; only the two files made here are removed.
  Remove(files.head);
  Remove(files.answer);
  return 0;
}

// The short forms write to the shared trace log and leave the clock to its default; the long forms
// take both, so a caller can supply its own.
int ListCoverPages(const std::filesystem::path& folder, const std::u16string& host,
                   std::vector<CoverPageEntry>& entries) {
  return ListCoverPages(folder, host, entries, TraceLog::Instance());
}

int CreateCoverPage(const std::filesystem::path& folder, const std::u16string& host, const FieldLayout& layout,
                    std::uint32_t& serviceId) {
  return CreateCoverPage(folder, host, layout, serviceId, TraceLog::Instance());
}

int SendCoverPageImage(const std::filesystem::path& folder, const std::u16string& host,
                       const std::filesystem::path& imageFile, std::uint32_t serviceId) {
  return SendCoverPageImage(folder, host, imageFile, serviceId, TraceLog::Instance());
}

}  // namespace leafwright
