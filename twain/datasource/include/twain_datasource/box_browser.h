#pragma once

// The box browser's state, apart from its widgets: the root and folder listings, the document
// list with its selection, the current document and its page, the page and page range fields with
// their clamping, the user's choices for a download (resolution, page range, pixel type, fixed
// size, delete after download) and the box password kept for the selected folder. One process-wide
// browser serves the source dialog, the transfer queue and the unattended download.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/scan_box.h"

namespace tavds {

// A page range: first and last page numbers and the number of pages between them.
struct PageRange {
  int first = 1;
  int last = 1;
  int count = 1;
};

class BoxBrowser {
 public:
  // Asks for the box password of a protected folder: four digits, or nothing when the user
  // cancelled (the default asks nobody).
  using PasswordQuestion = std::function<std::optional<std::string>()>;
  void SetPasswordQuestion(PasswordQuestion question) { askPassword_ = std::move(question); }

  // Lists the root; false when the listing fails or holds no folder. Forgets the shown folder.
  bool ListRoot(BoxTransport& transport);
  const std::vector<ScanBoxFolderEntry>& Folders() const { return folders_; }  // entry 0: the root

  // Selects a folder of the root listing (0: the root, which lists nothing) and lists it; a
  // protected folder asks for the box password once per selection. The cached password goes when
  // another folder is selected or the listing yields nothing. False when nothing was listed.
  bool SelectFolder(BoxTransport& transport, std::size_t folder);
  // Lists the selected folder again (the Refresh button).
  bool Refresh(BoxTransport& transport);
  std::size_t SelectedFolder() const { return selectedFolder_; }
  // A sub-folder entry of the listing as a folder that can be selected: its index among the
  // folders, the same index when it was added before.
  std::size_t AddSubFolder(const ScanBoxDocumentEntry& entry);
  const std::vector<ScanBoxDocumentEntry>& Entries() const { return entries_; }
  const std::string& Password() const { return password_; }

  // The list's selection, in list order.
  void SetSelection(std::vector<int> items) { selection_ = std::move(items); }
  const std::vector<int>& Selection() const { return selection_; }

  // The document whose page is shown or transferred (-1: none).
  void SetCurrentDocument(int item);
  int CurrentDocument() const { return currentDocument_; }
  const ScanBoxDocumentEntry* Document(int item) const;
  // Forgets the current document and page file; page and range fields 1.
  void ResetPageDisplay();

  // The page and range fields as typed, and their clamping to the current document's pages.
  void SetPageField(int value) { pageField_ = value; }
  int PageField() const { return pageField_; }
  void SetRangeFields(int from, int to) { rangeFrom_ = from, rangeTo_ = to; }
  int RangeFrom() const { return rangeFrom_; }
  int RangeTo() const { return rangeTo_; }
  void ClampFields(int pages);

  // The range a download takes of a document of `pages` pages by the page range choice.
  PageRange RangeOf(int pages) const;

  // The user's choices (control ids as the settings store them).
  BoxBrowserSettings& Choices() { return choices_; }
  const BoxBrowserSettings& Choices() const { return choices_; }
  // The resolution conversion switched on by a resolution choice or the unattended settings.
  bool convertResolution = false;
  int paperWidth = 0;  // hundredths of an inch, with the fixed size on
  int paperHeight = 0;

  // Deletes a document of the list on the device without asking, when its attribute allows it.
  // The list keeps its items (a transfer queue may still walk it) until the folder is listed
  // again; Deleted tells which are gone.
  bool DeleteDocument(BoxTransport& transport, int item);
  bool Deleted(int item) const;

 private:
  bool List(BoxTransport& transport);

  std::vector<ScanBoxFolderEntry> folders_;
  std::size_t selectedFolder_ = 0;
  std::vector<ScanBoxDocumentEntry> entries_;
  std::vector<int> selection_;
  std::vector<DWORD> deleted_;
  int currentDocument_ = -1;
  int pageField_ = 1;
  int rangeFrom_ = 1;
  int rangeTo_ = 1;
  std::string password_;
  bool passwordAsked_ = false;
  BoxBrowserSettings choices_ = DefaultBoxBrowserSettings();
  PasswordQuestion askPassword_;
};

BoxBrowser& Browser();

// Lists the root through the source's transport (asked afresh for each listing, as the device may
// have changed); while that fails or finds no folder, asks for the device (`askDevice`; none: the
// failure stands) and lists again. False when the question was cancelled.
bool ConnectScanBox(BoxBrowser& browser, BoxTransport& (*transport)(), const std::function<bool()>& askDevice);

}  // namespace tavds
