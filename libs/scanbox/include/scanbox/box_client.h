#pragma once

// The one client of the device's scan box, for every host and over either transport: the
// commands (LIST of the root and of a folder, GETIMAGEINFO, DELETE, RENAME), a page by the GET of
// "/loadimg.cgi" or by GETFILE and its GETDATA blocks, each answer walked by the protocol's one
// reader (scanbox/box_answer.h). What a CODE means, what a failure shows and how many entries a
// listing keeps are the host's rules; the records the values go to are the host's too. A box
// password goes with a command marked secret, so the library scrambles it on the wire and masks
// it in its trace log.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "scanbox/box_answer.h"
#include "scanbox/box_transport.h"
#include "tavxwire/tavxwire.h"

namespace scanbox {

// A failure that is no refused CODE.
enum class BoxFailure {
  kNoCommand,  // the command object could not be made
  kTransport,  // the device was not ready, or a command, its answer or a page request did not travel
  kPage,       // a page download broke off: beyond the bounds, a raw read failed or fell short, the
               // page file could not be made or written
};

// A host's rules.
struct BoxRules {
  // Judges each CODE of the answer to a command of `operation` (kOpList, ...; nothing for the page
  // GET): true goes on, false refuses it, which ends the walk and fails the command. An unreadable
  // CODE comes as nothing.
  std::function<bool(int operation, std::optional<int> code)> acceptCode;
  // Told of each failure that is no refused CODE; the command then fails.
  std::function<void(BoxFailure failure)> failed = {};
  std::size_t maxFolders = SIZE_MAX;    // the folders a root listing keeps
  std::size_t maxDocuments = SIZE_MAX;  // the entries a folder listing keeps
};

// What came of one command.
struct BoxReply {
  bool answered = false;  // the command went out and its answer came back
  bool refused = false;   // a CODE was refused, which ended the walk
  bool accepted = false;  // a CODE was accepted
  int code = 0;           // the refused CODE, else the last one read; 0 for none or an unreadable one
  int entries = 0;        // the FOLDER and FILE entries opened
  bool Succeeded() const { return answered && !refused; }
};

// Where a listing's entries and values go: entry n opened (from 0), and each value with the entry
// it belongs to (-1 before the first entry and for ROOTNAME).
struct BoxListing {
  std::function<void(int entry)> entry = {};
  std::function<void(const BoxValue& value)> value = {};
};

class BoxClient {
 public:
  // The table, transport and rules stay the caller's and must outlive the client.
  BoxClient(const HttpXmlApiTable& api, BoxTransport& transport, const BoxRules& rules)
      : api_(api), transport_(transport), rules_(rules) {}

  // LIST with an empty STORAGE: at most rules.maxFolders entries.
  BoxReply ListRoot(const BoxListing& listing);
  // LIST of a folder: PASSWORD when `attribute` has kEntryProtected, then FOLDERID; at most
  // rules.maxDocuments entries.
  BoxReply ListFolder(DWORD folderId, DWORD attribute, std::string_view password, const BoxListing& listing);
  // GETIMAGEINFO: FILEID, PAGE (decimal).
  BoxReply GetImageInfo(DWORD fileId, int page, const std::function<void(const BoxValue& value)>& value);
  BoxReply Delete(DWORD fileId);
  // RENAME: FOLDERID (a document's file id for a document), FILENAME or FOLDERNAME, then PASSWORD
  // when `attribute` has kEntryProtected.
  BoxReply Rename(DWORD id, std::string_view newName, bool isDocument, DWORD attribute, std::string_view password);

  // One page into `path` the way the transport fetches pages: GetPage or DownloadPage.
  bool LoadPage(DWORD fileId, int page, const std::filesystem::path& path);
  // GET "/loadimg.cgi?FileID=%08X&PageNumber=%d" (no "version") into `path`.
  bool GetPage(DWORD fileId, int page, const std::filesystem::path& path);
  // GETFILE (FILEID, PAGENUMBER), then GETDATA blocks appended to `path`, made anew, until the
  // block whose first CODE is kCodeEndOfFile, all under one Begin and End. A block is bounded by
  // kMaxBoxBlockBytes, the page by kMaxBoxPageBytes and kMaxBoxBlocks before anything is allocated
  // for it. A failed download leaves no page file.
  bool DownloadPage(DWORD fileId, int page, const std::filesystem::path& path);

 private:
  class Session;
  // A command made anew, nothing when the library cannot make one.
  xwire::XmlCommand NewCommand() const;
  // Makes and builds a command and exchanges it in a session of its own; the answer walked with
  // the host's CODE rule.
  BoxReply Run(const char* word, int operation, const std::function<void(HXMLCMD)>& fill,
               BoxAnswerVisitor visitor = {});
  BoxReply Exchange(HXMLCMD command, int operation, BoxAnswerVisitor visitor);
  void AddPassword(HXMLCMD command, std::string_view password) const;
  bool Fail(BoxFailure failure) const;
  bool DownloadInto(HXMLCMD command, DWORD fileId, int page, const std::filesystem::path& path);

  const HttpXmlApiTable& api_;
  BoxTransport& transport_;
  const BoxRules& rules_;
};

}  // namespace scanbox
