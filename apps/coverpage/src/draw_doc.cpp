#include "leafwright/draw_doc.h"

#include <algorithm>
#include <system_error>

#include "leafwright/picture_files.h"

namespace leafwright {

namespace {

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
  return *objects_.back();
}

void CDrawDoc::RemoveObject(const CDrawObj* object) {
  const auto found =
      std::find_if(objects_.begin(), objects_.end(), [object](const auto& held) { return held.get() == object; });
  if (found == objects_.end()) return;
  objects_.erase(found);
  SetModifiedFlag();
}

void CDrawDoc::DeleteContents() {
  for (const auto& object : objects_) DeletePictureFile(*object);
  objects_.clear();
  objects_.shrink_to_fit();
}

void CDrawDoc::ApplyPageSetup() {
  const bool landscape = page_.paperIndex >= 0 && page_.paperIndex <= 2 && page_.orientation != 0;
  pageWidth_ = landscape ? kPageHeight : kPageWidth;
  pageHeight_ = landscape ? kPageWidth : kPageHeight;
}

void CDrawDoc::SetModifiedFlag(bool modified) {
  if (!modifiedSuppressed_) modified_ = modified;
}

void CDrawDoc::Serialize(std::span<const std::uint8_t> file, const PictureSink& pictures) {
  DeleteContents();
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
      read.push_back(std::move(object));
      read.back()->Load(in, format, sink);
    }
    page_ = page;
  } catch (...) {
    for (const auto& object : read) DeletePictureFile(*object);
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
    out.ObjectClass(object->ClassName());
    object->Store(out, source);
  }
  return out.Take();
}

}  // namespace leafwright
