/*
 * Holds a cover page in memory: the object list, the page setup and the modified flag, along with
 * loading and storing the template. The list owns its objects, while views are plain pointers that
 * are told of changes such as a removal or a new page size. Loading empties the document, reads
 * into a local list and takes it over only when the objects have been read without an error.
 * Storing writes format 3, and loading accepts formats 1 to 3.
 */
#include "leafwright/draw_doc.h"

#include <algorithm>
#include <system_error>

#include "leafwright/picture_files.h"

namespace leafwright {

namespace {

// A file with neither marker is format 1, whose first four bytes are the left edge of the page
// rectangle.
constexpr std::int32_t kMarkerFormat3 = -2;
constexpr std::int32_t kMarkerFormat2 = -1;
// The smallest object record: a class reference and a common block without texts or picture.
constexpr std::size_t kMinimumObjectSize = 2 + 2 + 176;

void DeletePictureFile(const CDrawObj& object) {
  if (object.picturePath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(object.picturePath, ignored);
}

}  // namespace

CDrawDoc::CDrawDoc() { ApplyPageSetup(); }

CDrawDoc::~CDrawDoc() { objects_.clear(); }

CDrawObj& CDrawDoc::AddObject(std::unique_ptr<CDrawObj> object) {
  object->document = this;
  objects_.push_back(std::move(object));
  SetModifiedFlag();
  // The reference survives growth of the list, since the list holds pointers to the objects.
  return *objects_.back();
}

void CDrawDoc::RemoveObject(const CDrawObj* object) {
  const auto found =
      std::find_if(objects_.begin(), objects_.end(), [object](const auto& held) { return held.get() == object; });
  if (found == objects_.end()) return;
  // Views hear of it while the object still exists, so they can drop their pointers to it.
  for (DocumentView* view : views_) view->OnObjectRemoved(**found);
  objects_.erase(found);
  SetModifiedFlag();
}

std::size_t CDrawDoc::IndexOf(const CDrawObj* object) const {
  const auto found =
      std::find_if(objects_.begin(), objects_.end(), [object](const auto& held) { return held.get() == object; });
  // An object not in the list gives objects_.size(), which MoveObjectTo tests for.
  return static_cast<std::size_t>(found - objects_.begin());
}

bool CDrawDoc::MoveObjectTo(const CDrawObj* object, std::size_t index) {
  const std::size_t from = IndexOf(object);
  if (from == objects_.size()) return false;
  // The index is the place after removal: moving A to 2 in A, B, C, D gives B, C, A, D. Larger
  // values mean the end.
  index = std::min(index, objects_.size() - 1);
  auto held = std::move(objects_[from]);
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(from));
  objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(index), std::move(held));
  return true;
}

void CDrawDoc::DeleteContents() {
  // Views first, then picture files, then objects: the views may still look at the objects, and
  // the file paths are held in them.
  for (DocumentView* view : views_) view->OnDeleteContents();
  for (const auto& object : objects_) DeletePictureFile(*object);
  objects_.clear();
  objects_.shrink_to_fit();
}

void CDrawDoc::AddView(DocumentView* view) {
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CDrawDoc::RemoveView(DocumentView* view) { std::erase(views_, view); }

void CDrawDoc::CloseTextEditors() {
  for (DocumentView* view : views_) view->CloseTextEditors();
}

void CDrawDoc::ApplyPageSetup() {
  const bool knownPaper = page_.paperIndex >= 0 && page_.paperIndex <= 2;
  // The template's own orientation decides the page, whether printer settings are attached or not.
  const bool landscape = knownPaper && page_.orientation != 0;
  if (printer_) printer_->Set(PaperCode(knownPaper ? page_.paperIndex : 0, letterLocale_), landscape ? 2 : 1);
  const std::int32_t width = landscape ? kPageHeight : kPageWidth;
  const std::int32_t height = landscape ? kPageWidth : kPageHeight;
  // Views are told only when the size really changes.
  if (width == pageWidth_ && height == pageHeight_) return;
  pageWidth_ = width;
  pageHeight_ = height;
  for (DocumentView* view : views_) view->SetPageExtent(width, height);
}

std::int16_t PaperCode(std::int32_t paperIndex, bool letterLocale) {
  static constexpr std::int16_t kLetter[] = {1, 5, 4};
  static constexpr std::int16_t kMetric[] = {9, 12, 8};
  const std::size_t index = paperIndex >= 0 && paperIndex <= 2 ? static_cast<std::size_t>(paperIndex) : 0;
  return letterLocale ? kLetter[index] : kMetric[index];
}

bool IsLetterCountry(std::string_view countryCode) {
  int code = 0;
  for (const char c : countryCode) {
    if (c < '0' || c > '9') return false;
    // Capped so a long run of digits cannot overflow; the cap lies outside the accepted ranges, so
    // the answer stays no.
    code = std::min(code * 10 + (c - '0'), 100000);
  }
  return code == 1 || code == 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
}

void CDrawDoc::SetModifiedFlag(bool modified) {
  // While suppressed, clearing the flag is ignored as well as setting it.
  if (!modifiedSuppressed_) modified_ = modified;
}

// Needs 28 bytes with a marker and 24 without, and a rectangle whose left is below its right and
// whose top is below its bottom.
bool IsTemplateHeader(std::span<const std::uint8_t> first) {
  const auto i32 = [&first](std::size_t at) {
    return std::int32_t(std::uint32_t(first[at]) | std::uint32_t(first[at + 1]) << 8 |
                        std::uint32_t(first[at + 2]) << 16 | std::uint32_t(first[at + 3]) << 24);
  };
  if (first.size() < 4) return false;
  const std::int32_t marker = i32(0);
  const std::size_t rect = marker == kMarkerFormat3 || marker == kMarkerFormat2 ? 4 : 0;
  // The rectangle, paper index and orientation follow.
  if (first.size() < rect + 24) return false;
  return i32(rect) < i32(rect + 8) && i32(rect + 4) < i32(rect + 12);
}

void CDrawDoc::Serialize(std::span<const std::uint8_t> file, const PictureSink& pictures) {
  DeleteContents();
  if (!IsTemplateHeader(file.first(std::min(file.size(), kTemplateHeaderBytes))))
    throw CptFormatError("not a template's header");
  const PictureSink sink = pictures ? pictures : PictureSink(StorePictureInTempFile);
  ObjectList read;
  try {
    ArchiveReader in(file);
    CptFormat format = CptFormat::V1;
    if (in.Left() >= 4) {
      const std::int32_t marker = in.I32();
      if (marker == kMarkerFormat3) {
        format = CptFormat::V3;
      } else if (marker == kMarkerFormat2) {
        format = CptFormat::V2;
      } else {
        in.Seek(0);
      }
    }
    PageSetup page;
    page.pageRect = ReadRect(in);
    page.paperIndex = in.I32();
    page.orientation = in.I32();
    const std::size_t count = in.Count(kMinimumObjectSize);
    for (std::size_t i = 0; i < count; ++i) {
      auto object = MakeObjectOfClass(in.ObjectClass());
      object->document = this;
      // In the list before Load, so if Load throws after storing a picture, the catch block finds
      // the object and deletes its file.
      read.push_back(std::move(object));
      read.back()->Load(in, format, sink);
      // A picture is held ready to draw; one that cannot be read draws nothing and keeps its bytes.
      if (auto* image = dynamic_cast<CDrawImage*>(read.back().get()); image && !image->picturePath.empty())
        (void)image->PreparePicture(image->picturePath);
    }
    // page_ is set only after the last object, so a failed load keeps the old page setup.
    page_ = page;
  } catch (...) {
    for (const auto& object : read) DeletePictureFile(*object);
    ApplyPageSetup();
    throw;
  }
  objects_ = std::move(read);
  ApplyPageSetup();
}

std::vector<std::uint8_t> CDrawDoc::Serialize(const PictureSource& pictures) const {
  const PictureSource source = pictures ? pictures : PictureSource(ReadPictureBytes);
  ArchiveWriter out;
  out.I32(kMarkerFormat3);
  WriteRect(out, page_.pageRect);
  out.I32(page_.paperIndex);
  out.I32(page_.orientation);
  out.Count(objects_.size());
  for (const auto& object : objects_) {
    // The class reference precedes the record, as the reader needs it to choose the type to
    // create.
    out.ObjectClass(object->ClassName());
    object->Store(out, source);
  }
  return out.Take();
}

}  // namespace leafwright
