/*
 * Keeps the state behind the scan box view: the folder list, the shown entries of one folder, the
 * page fields and the ids of deleted files. ListRoot fills the folders, SelectFolder picks one and
 * List fetches its entries; Refresh runs List again for the same folder. A listing first drops the
 * selection and resets the page fields, so item indexes hold only until the next one.
 * ConnectScanBox repeats ListRoot until it succeeds or no device is given.
 */
#include "twain_datasource/box_browser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavds {
namespace {

// Raising `pages` to at least 1 keeps the upper bound from falling below the lower, which
// std::clamp does not allow; 0 pages gives 1.
int Clamp(int value, int pages) { return std::clamp(value, 1, std::max(pages, 1)); }

}  // namespace

bool BoxBrowser::ListRoot(BoxTransport& transport) {
  entries_.clear();
  selection_.clear();
  selectedFolder_ = 0;
  password_.clear();
  passwordAsked_ = false;
  ResetPageDisplay();
  // A root named by an earlier device's listing is not this one's.
  folders_.clear();
  const bool listed = ListScanBox(transport, folders_);
  // Entry 0 is the root itself, so a single entry means there is no folder to open.
  return listed && folders_.size() > 1;
}

bool BoxBrowser::SelectFolder(BoxTransport& transport, std::size_t folder) {
  if (folder >= folders_.size()) return false;
  selectedFolder_ = folder;
  password_.clear();
  passwordAsked_ = false;
  return List(transport);
}

bool BoxBrowser::Refresh(BoxTransport& transport) { return List(transport); }

std::size_t BoxBrowser::AddSubFolder(const ScanBoxDocumentEntry& entry) {
  for (std::size_t i = 1; i < folders_.size(); ++i)
    if (folders_[i].folderId == entry.folderId) return i;
  // Growing the vector can move its elements, so pointers into folders_ do not survive this call.
  ScanBoxFolderEntry& folder = folders_.emplace_back();
  folder.folderId = entry.folderId;
  std::memcpy(folder.name, entry.folderName, sizeof folder.name);
  folder.attribute = entry.attribute;
  return folders_.size() - 1;
}

bool BoxBrowser::List(BoxTransport& transport) {
  entries_.clear();
  selection_.clear();
  deleted_.clear();
  ResetPageDisplay();
  if (selectedFolder_ == 0 || selectedFolder_ >= folders_.size()) return false;
  const ScanBoxFolderEntry& folder = folders_[selectedFolder_];
  if ((folder.attribute & kEntryProtected) && !passwordAsked_) {
    passwordAsked_ = true;
    const auto typed = askPassword_ ? askPassword_() : std::nullopt;
    if (!typed) return false;
    password_ = *typed;
  }
  std::vector<ScanBoxDocumentEntry> listed;
  // An empty answer counts as a failure too; forgetting the password makes the next List of a
  // protected folder ask again.
  if (!ListBoxFolder(transport, folder, password_.c_str(), listed) || listed.empty()) {
    password_.clear();
    passwordAsked_ = false;
    return false;
  }
  for (const auto& entry : listed)
    if (entry.attribute & kEntryShown) entries_.push_back(entry);
  return true;
}

bool BoxBrowser::Deleted(int item) const {
  const ScanBoxDocumentEntry* document = Document(item);
  return document && std::find(deleted_.begin(), deleted_.end(), document->fileId) != deleted_.end();
}

void BoxBrowser::SetCurrentDocument(int item) { currentDocument_ = Document(item) ? item : -1; }

const ScanBoxDocumentEntry* BoxBrowser::Document(int item) const {
  if (item < 0 || static_cast<std::size_t>(item) >= entries_.size() || entries_[item].fileId == 0) return nullptr;
  return &entries_[item];
}

void BoxBrowser::ResetPageDisplay() {
  currentDocument_ = -1;
  pageField_ = rangeFrom_ = rangeTo_ = 1;
}

void BoxBrowser::ClampFields(int pages) {
  pageField_ = Clamp(pageField_, pages);
  rangeFrom_ = Clamp(rangeFrom_, pages);
  rangeTo_ = Clamp(rangeTo_, pages);
}

PageRange BoxBrowser::RangeOf(int pages) const {
  switch (choices_.values[1]) {
    case kPageAll:
      return {1, pages, pages};
    case kPageRange: {
      // The fields may be reversed or too large: 7 to 3 in a 5-page document clamps to 5 and 3,
      // giving first 3, last 5, count 3.
      const int from = Clamp(rangeFrom_, pages), to = Clamp(rangeTo_, pages);
      return {std::min(from, to), std::max(from, to), std::abs(from - to) + 1};
    }
    default: {
      const int page = Clamp(pageField_, pages);
      return {page, page, 1};
    }
  }
}

bool BoxBrowser::DeleteDocument(BoxTransport& transport, int item) {
  const ScanBoxDocumentEntry* document = Document(item);
  if (!document || !(document->attribute & kEntryDeletable)) return false;
  if (!DeleteBoxDocument(transport, document->fileId)) return false;
  // Recorded only after the device accepted the deletion; the entry stays in entries_, so other
  // items keep their indexes.
  deleted_.push_back(document->fileId);
  return true;
}

BoxBrowser& Browser() {
  static BoxBrowser browser;
  return browser;
}

bool ConnectScanBox(BoxBrowser& browser, BoxTransport& (*transport)(), const std::function<bool()>& askDevice) {
  while (!browser.ListRoot(transport()))
    if (!askDevice || !askDevice()) return false;
  return true;
}

}  // namespace tavds
