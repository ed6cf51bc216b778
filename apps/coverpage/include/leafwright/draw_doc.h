#pragma once

// The cover page template document: the ordered object list (head drawn first, tail in front),
// the page setup and the .cpt file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "leafwright/document_ui.h"
#include "leafwright/document_view.h"
#include "leafwright/draw_obj.h"
#include "leafwright/field_layout.h"
#include "leafwright/printer_defaults.h"
#include "platform/file_share.h"

namespace leafwright {

inline constexpr std::int32_t kPageWidth = 1728;
inline constexpr std::int32_t kPageHeight = 2332;

// What every template file carries besides its objects.
struct PageSetup {
  DocRect pageRect{-kPageWidth / 2, -kPageHeight / 2, kPageWidth - kPageWidth / 2, kPageHeight - kPageHeight / 2};
  std::int32_t paperIndex = 0;   // 0 to 2 of the locale's paper set
  std::int32_t orientation = 0;  // 0 portrait, other landscape
};

// The bytes a template's header takes at most: the format marker, the page rectangle, the paper
// index and the orientation.
inline constexpr std::size_t kTemplateHeaderBytes = 28;

// Whether a file's first bytes (up to kTemplateHeaderBytes) are a template's header: a page
// rectangle whose left lies below its right and whose top below its bottom, after the format
// marker where there is one. A file that is not a template is refused on these bytes alone.
bool IsTemplateHeader(std::span<const std::uint8_t> first);

class CDrawDoc {
 public:
  using ObjectList = std::vector<std::unique_ptr<CDrawObj>>;

  CDrawDoc();
  ~CDrawDoc();
  CDrawDoc(const CDrawDoc&) = delete;
  CDrawDoc& operator=(const CDrawDoc&) = delete;

  const ObjectList& Objects() const { return objects_; }
  // Appends at the tail (front of the drawing order) and marks the document modified.
  CDrawObj& AddObject(std::unique_ptr<CDrawObj> object);
  // Deletes the object when it is in the list (the views let go of it first) and marks the
  // document modified.
  void RemoveObject(const CDrawObj* object);
  // Moves the object to `index` in the drawing order (clamped to the list); false when it is not
  // in the list.
  bool MoveObjectTo(const CDrawObj* object, std::size_t index);
  // The object's place in the drawing order (the count when it is not in the list).
  std::size_t IndexOf(const CDrawObj* object) const;
  // The front-most object that a square of 7 units each side of the point touches, or none.
  CDrawObj* ObjectAt(DocPoint point) const;
  // Moves a pasted object right and down by 10 while it covers an object of the same rectangle,
  // unless that would take it past the page's right or bottom edge.
  void OffsetPastedObject(CDrawObj& object) const;
  // Deletes every object with its picture file and empties the list; the views first close their
  // editors unkept, empty the selection and drop the undo step with its snapshot.
  void DeleteContents();
  // The views that show the document.
  void AddView(DocumentView* view);
  void RemoveView(DocumentView* view);

  PageSetup& Page() { return page_; }
  const PageSetup& Page() const { return page_; }
  std::int32_t PageWidth() const { return pageWidth_; }
  std::int32_t PageHeight() const { return pageHeight_; }
  // Gives the printer defaults (when set) the paper and orientation, and sizes the page by the
  // template's orientation: 2332 x 1728 in landscape, else (and for a paper index other than 0 to
  // 2) 1728 x 2332. The views hear of a new size.
  void ApplyPageSetup();
  void SetPrinterDefaults(PrinterDefaults* printer) { printer_ = printer; }
  void SetLetterLocale(bool letter) { letterLocale_ = letter; }

  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true);
  void SetModifiedSuppressed(bool suppressed) { modifiedSuppressed_ = suppressed; }

  const std::string& PathName() const { return path_; }
  void SetPathName(std::string path) { path_ = std::move(path); }

  // Reads a whole template, replacing the contents. Bad data throws CptFormatError with the
  // contents deleted; picture bytes go to `pictures` (default: new temporary files).
  void Serialize(std::span<const std::uint8_t> file, const PictureSink& pictures = {});
  // The whole template, in the current format; pictures come from `pictures` (default: the
  // objects' picture files).
  std::vector<std::uint8_t> Serialize(const PictureSource& pictures = {}) const;

  // Draws every object from head to tail onto a painter in logical units (y upwards), with the
  // texts of text boxes and fields in their boxes; recomputes each page-corner rectangle.
  void Draw(QPainter& painter, const DrawOptions& options = {});

  // The fields of the page for the upload.
  FieldLayout BuildFieldLayout() const;

  // The document's commands and the framework's steps, over the application's windows.
  void SetUi(DocumentUi* ui) { ui_ = ui; }
  void SetSamplesFolder(std::filesystem::path folder) { samplesFolder_ = std::move(folder); }
  void FileNew();
  void FileOpen();
  bool FileSave();
  bool FileSaveAs();
  // Opens through the framework (Open, recently used files, the command line): the closing
  // question first, the modified flag kept when opening fails.
  bool OpenDocument(const std::filesystem::path& path);
  void OnNewDocument();
  bool OnOpenDocument(const std::filesystem::path& path);
  bool OnSaveDocument(const std::filesystem::path& path);
  // The closing question; false keeps the document open.
  bool SaveModified();
  // Closes every open in-place text editor of the views, copying its text into its object.
  void CloseTextEditors();
  bool IsReadOnly() const { return readOnly_; }
  bool HoldsEditLock() const { return editLock_.has_value(); }

 private:
  enum class Change { Cancelled, Saved, Discarded, SaveFailed };
  Change AskToSaveChanges();
  bool SaveToChosenPath(const std::filesystem::path& chosen);
  bool FolderWritable(const std::filesystem::path& file) const;
  bool WriteTo(const std::filesystem::path& path);
  bool ReadFrom(const std::filesystem::path& path);
  void TakeEditLock();
  void ReleaseEditLock();
  void MoveRecipientNamesToTheTail();
  void ShowTitle();
  void ResetToUntitled();

  DocumentUi* ui_ = nullptr;
  std::vector<DocumentView*> views_;
  PrinterDefaults* printer_ = nullptr;
  bool letterLocale_ = false;
  std::filesystem::path samplesFolder_;
  bool samplesFolderUsed_ = false;
  bool readOnly_ = false;
  bool loadSucceeded_ = true;
  std::optional<platform::FileShareLock> editLock_;

  ObjectList objects_;
  PageSetup page_;
  std::int32_t pageWidth_ = kPageWidth;
  std::int32_t pageHeight_ = kPageHeight;
  bool modified_ = false;
  bool modifiedSuppressed_ = false;
  std::string path_;
};

}  // namespace leafwright
