#pragma once

// The cover page template document: the ordered object list (head drawn first, tail in front),
// the page setup and the .cpt file.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "leafwright/draw_obj.h"
#include "leafwright/field_layout.h"

namespace leafwright {

inline constexpr std::int32_t kPageWidth = 1728;
inline constexpr std::int32_t kPageHeight = 2332;

// What every template file carries besides its objects.
struct PageSetup {
  DocRect pageRect{-kPageWidth / 2, -kPageHeight / 2, kPageWidth - kPageWidth / 2, kPageHeight - kPageHeight / 2};
  std::int32_t paperIndex = 0;   // 0 to 2 of the locale's paper set
  std::int32_t orientation = 0;  // 0 portrait, other landscape
};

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
  // Deletes the object when it is in the list and marks the document modified.
  void RemoveObject(const CDrawObj* object);
  // Deletes every object with its picture file and empties the list.
  void DeleteContents();

  PageSetup& Page() { return page_; }
  const PageSetup& Page() const { return page_; }
  std::int32_t PageWidth() const { return pageWidth_; }
  std::int32_t PageHeight() const { return pageHeight_; }
  // The page size of the orientation: 1728 x 2332, or 2332 x 1728 in landscape.
  void ApplyPageSetup();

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

  // The fields of the page for the upload.
  FieldLayout BuildFieldLayout() const;

 private:
  ObjectList objects_;
  PageSetup page_;
  std::int32_t pageWidth_ = kPageWidth;
  std::int32_t pageHeight_ = kPageHeight;
  bool modified_ = false;
  bool modifiedSuppressed_ = false;
  std::string path_;
};

}  // namespace leafwright
