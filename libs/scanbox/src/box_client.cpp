/*
 * Runs scan box commands against a device through a transport and reports what came of each. A
 * simple command is built first, then exchanged inside a session that brackets it with the
 * transport's Begin and End, and its answer is walked under the host's CODE rule. A page is either
 * fetched in one request or downloaded block by block, with one session and one command object
 * serving the whole download. Failures other than a refused CODE go through a single reporting
 * method.
 */
#include "scanbox/box_client.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "scanbox/box_job.h"
#include "scanbox/scan_box_protocol.h"

namespace scanbox {
namespace {

// Identifiers as eight upper-case hexadecimal digits.
constexpr int kIdDigits = 8;

void NoElements(HXMLCMD) {}

// Closes the file on the early returns and ignores the result; the successful end of a download
// closes it by hand to see the result.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using PageFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// The transport made ready for commands until the session ends.
class BoxClient::Session {
 public:
  explicit Session(BoxTransport& transport) : transport_(transport), ready_(transport.Begin()) {}
  ~Session() {
    // End pairs only with a Begin that succeeded.
    if (ready_) transport_.End();
  }
  // A copy would call End a second time for the same Begin.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool Ready() const { return ready_; }

 private:
  BoxTransport& transport_;
  const bool ready_;
};

xwire::XmlCommand BoxClient::NewCommand() const { return xwire::CreateXmlCommand(api_, ScanBoxElementNames); }

// Returns false so that callers can report and give up in one expression, as in "return Fail(...)"
// or "... || Fail(...)".
bool BoxClient::Fail(BoxFailure failure) const {
  if (rules_.failed) rules_.failed(failure);
  return false;
}

// The transport puts the answer into the same command object, so the request is gone afterwards.
// The lambdas hold references to the local reply, which is sound because they run only inside
// ReadBoxAnswer, before the return.
BoxReply BoxClient::Exchange(HXMLCMD command, int operation, BoxAnswerVisitor visitor) {
  BoxReply reply;
  if (!transport_.Exchange(command)) {
    Fail(BoxFailure::kTransport);
    return reply;
  }
  reply.answered = true;
  // The visitor's own CODE and entry calls only look on; the host's rule judges.
  visitor.code = [&reply, &rules = rules_, operation, seen = std::move(visitor.code)](std::optional<int> code) {
    if (seen) seen(code);
    reply.code = code.value_or(0);
    // Without a host rule every CODE is accepted. If a rule takes 600 and refuses 807, an answer
    // with both ends with code 807, accepted and refused both true, and Succeeded() false.
    if (rules.acceptCode && !rules.acceptCode(operation, code)) {
      reply.refused = true;
      return false;
    }
    reply.accepted = true;
    return true;
  };
  visitor.entry = [&reply, opened = std::move(visitor.entry)](int entry) {
    reply.entries = entry + 1;
    if (opened) opened(entry);
  };
  // The result is not needed: a refusal is already recorded in the reply.
  ReadBoxAnswer(api_, command, visitor);
  return reply;
}

BoxReply BoxClient::Run(const char* word, int operation, const std::function<void(HXMLCMD)>& fill,
                        BoxAnswerVisitor visitor) {
  const xwire::XmlCommand command = NewCommand();
  if (!command) {
    Fail(BoxFailure::kNoCommand);
    return {};
  }
  BuildBoxJob(api_, command.get(), word, operation, fill);
  // Opened only once the command is built, and declared after it, so End runs before the command
  // object is released.
  const Session session(transport_);
  if (!session.Ready()) {
    Fail(BoxFailure::kTransport);
    return {};
  }
  return Exchange(command.get(), operation, std::move(visitor));
}

void BoxClient::AddPassword(HXMLCMD command, std::string_view password) const {
  // The view need not end in a zero, but the library takes a C string.
  const std::string text(password);
  // Marked secret: the library scrambles it on the wire and writes "***" for it in its trace log.
  api_.HttpXmlNodeSetEncrypt(api_.HttpXmlCmdAddElement(command, kPassword, text.c_str()), 1);
}

BoxReply BoxClient::ListRoot(const BoxListing& listing) {
  return Run("LIST", kOpList, NoElements,
             {.entry = listing.entry, .value = listing.value, .maxEntries = rules_.maxFolders});
}

BoxReply BoxClient::ListFolder(DWORD folderId, DWORD attribute, std::string_view password, const BoxListing& listing) {
  return Run("LIST", kOpList,
             [&](HXMLCMD handle) {
               // Here PASSWORD goes ahead of FOLDERID, while RENAME puts it last.
               if (attribute & kEntryProtected) AddPassword(handle, password);
               api_.HttpXmlCmdAddElementHex(handle, kFolderId, folderId, kIdDigits);
             },
             {.entry = listing.entry, .value = listing.value, .maxEntries = rules_.maxDocuments});
}

BoxReply BoxClient::GetImageInfo(DWORD fileId, int page, const std::function<void(const BoxValue& value)>& value) {
  return Run("GETIMAGEINFO", kOpGetImageInfo,
             [&](HXMLCMD handle) {
               api_.HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdDigits);
               api_.HttpXmlCmdAddElementInt(handle, kPage, page);
             },
             {.value = value});
}

BoxReply BoxClient::Delete(DWORD fileId) {
  return Run("DELETE", kOpDelete,
             [&](HXMLCMD handle) { api_.HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdDigits); });
}

BoxReply BoxClient::Rename(DWORD id, std::string_view newName, bool isDocument, DWORD attribute,
                           std::string_view password) {
  return Run("RENAME", kOpRename, [&](HXMLCMD handle) {
    api_.HttpXmlCmdAddElementHex(handle, kFolderId, id, kIdDigits);
    api_.HttpXmlCmdAddElement(handle, isDocument ? kFileName : kFolderName, std::string(newName).c_str());
    if (attribute & kEntryProtected) AddPassword(handle, password);
  });
}

bool BoxClient::LoadPage(DWORD fileId, int page, const std::filesystem::path& path) {
  return transport_.GetsPages() ? GetPage(fileId, page, path) : DownloadPage(fileId, page, path);
}

bool BoxClient::GetPage(DWORD fileId, int page, const std::filesystem::path& path) {
  const xwire::XmlCommand command = NewCommand();
  if (!command) return Fail(BoxFailure::kNoCommand);
  char fileIdText[12];
  // Padded to eight digits: 0x1A2B becomes "00001A2B".
  std::snprintf(fileIdText, sizeof fileIdText, "%08X", static_cast<unsigned>(fileId));
  api_.HttpXmlCmdAddParam(command.get(), "FileID", fileIdText);
  api_.HttpXmlCmdAddParam(command.get(), "PageNumber", std::to_string(page).c_str());
  const Session session(transport_);
  return (session.Ready() && transport_.GetPage(command.get(), path)) || Fail(BoxFailure::kTransport);
}

bool BoxClient::DownloadPage(DWORD fileId, int page, const std::filesystem::path& path) {
  const xwire::XmlCommand command = NewCommand();
  if (!command) return Fail(BoxFailure::kNoCommand);
  const Session session(transport_);
  if (!session.Ready()) return Fail(BoxFailure::kTransport);
  const bool loaded = DownloadInto(command.get(), fileId, page, path);
  // By now DownloadInto has returned and its file is closed. The removal follows any failure, even
  // a refused GETFILE, and its own error is ignored because the download has failed anyway.
  if (!loaded) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return loaded;
}

// Each BuildBoxJob resets the command, so one object carries GETFILE and then every GETDATA in
// turn.
bool BoxClient::DownloadInto(HXMLCMD command, DWORD fileId, int page, const std::filesystem::path& path) {
  BuildBoxJob(api_, command, "GETFILE", kOpGetFile, [&](HXMLCMD handle) {
    api_.HttpXmlCmdAddElementHex(handle, kFileId, fileId, kIdDigits);
    api_.HttpXmlCmdAddElementInt(handle, kPageNumber, page);
  });
  if (!Exchange(command, kOpGetFile, {}).Succeeded()) return false;
  // The page file is made anew, so no tail of an older file outlives the download.
  PageFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return Fail(BoxFailure::kPage);
  std::uint64_t written = 0;
  // A device that never sends its last block is given up on.
  for (unsigned count = 0; count < kMaxBoxBlocks; ++count) {
    BuildBoxJob(api_, command, "GETDATA", kOpGetData, NoElements);
    // Both start afresh for each block, so a block without DATASIZE counts as empty and an earlier
    // CODE cannot end the download.
    std::optional<int> first;  // the block's first CODE
    std::uint64_t size = 0;
    const BoxReply reply = Exchange(command, kOpGetData,
                                    {.code =
                                         [&first](std::optional<int> code) {
                                           // An unreadable first CODE is kept as 0, so a later one
                                           // does not take its place.
                                           if (!first) first = code.value_or(0);
                                           return true;
                                         },
                                     .value =
                                         [&size](const BoxValue& value) {
                                           if (value.tag == kDataSize) size = value.number;
                                         }});
    if (!reply.Succeeded()) return false;
    // The size is the device's word: bounded before anything is allocated for it.
    if (size > kMaxBoxBlockBytes || written + size > kMaxBoxPageBytes) return Fail(BoxFailure::kPage);
    if (size > 0) {
      const std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
      // The raw bytes follow the answer directly, so they are read before the next command goes
      // out. A failed allocation gives null here instead of an exception.
      if (!block || !transport_.ReadBlock(block.get(), static_cast<DWORD>(size)) ||
          std::fwrite(block.get(), 1, size, file.get()) != size)
        return Fail(BoxFailure::kPage);
      written += size;
    }
    // Checked after the data is written, because the last block may carry bytes too. release()
    // keeps the deleter from closing the file twice, and the result of fclose counts because
    // buffered bytes may fail to reach the disk only then.
    if (first == kCodeEndOfFile) return std::fclose(file.release()) == 0 || Fail(BoxFailure::kPage);
  }
  // Reached when 65536 blocks have passed without the end code.
  return Fail(BoxFailure::kPage);
}

}  // namespace scanbox
