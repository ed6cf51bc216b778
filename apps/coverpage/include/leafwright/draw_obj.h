#pragma once

// The drawing objects of a cover page: the common base CDrawObj, the shapes CDrawRect and the
// picture CDrawImage, with their records in the .cpt file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "leafwright/cpt_archive.h"

class QImage;
class QPainter;

namespace leafwright {

class CDrawDoc;
class CDrawObj;

struct DocRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DocRect&) const = default;
};

struct DocPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const DocPoint&) const = default;
};

// A coordinate computed in 64 bits, held within the 32-bit range.
inline std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The logical pen as the file holds it.
struct PenRecord {
  std::uint32_t style = 0;
  std::int32_t widthX = 0;
  std::int32_t widthY = 0;
  std::uint32_t colour = 0;
};
static_assert(sizeof(PenRecord) == 16);

// The 32-bit logical brush as the file holds it.
struct BrushRecord {
  std::uint32_t style = 0;
  std::uint32_t colour = 0;
  std::int32_t hatch = 0;
};
static_assert(sizeof(BrushRecord) == 12);

// The narrow logical font as the file holds it; the face name is in the ANSI code page.
struct FontRecord {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  char faceName[32] = {};
};
static_assert(sizeof(FontRecord) == 60);
static_assert(offsetof(FontRecord, faceName) == 28);

inline constexpr std::uint32_t kPenSolid = 0;
inline constexpr std::uint32_t kPenInsideFrame = 6;
inline constexpr std::uint32_t kBrushSolid = 0;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kGuideCyan = 0xFFFF00;

// Field kinds: 0 graphic or free text, 1 label, 2 to 13 sender, 14 to 25 recipient, 26 to 29
// message.
inline constexpr std::int32_t kKindLabel = 1;
inline constexpr std::int32_t kFirstFieldKind = 2;
inline constexpr std::int32_t kLastFieldKind = 29;
inline bool IsFieldKind(std::int32_t kind) { return kind >= kFirstFieldKind && kind <= kLastFieldKind; }
inline bool IsTextBoxKind(std::int32_t kind) { return kind >= kKindLabel && kind <= kLastFieldKind; }

// How a page is being drawn: onto a printer, or into the upload image (where the device fills in
// the fields and guide frames are left out).
struct DrawOptions {
  bool printing = false;
  bool renderingUpload = false;
  // The selected objects being moved or resized while the button is held: their pictures show only
  // a dotted outline, so that dragging stays quick.
  std::span<CDrawObj* const> dragged;
};

// The format of the file being read: 1 (no marker), 2 (marker -1, old coordinates) or 3.
enum class CptFormat { V1 = 1, V2 = 2, V3 = 3 };

// Where a read picture's bytes go (returns the path of the file that now holds them), and where
// a written picture's bytes come from (the first `count` bytes, zeros past the file's end).
using PictureSink = std::function<std::filesystem::path(std::span<const std::uint8_t>)>;
using PictureSource = std::function<std::vector<std::uint8_t>(const std::filesystem::path&, std::size_t count)>;

class CDrawObj {
 public:
  // A new object with the editor's defaults (the three colour names "Auto").
  CDrawObj() : CDrawObj(DocRect{}) {}
  explicit CDrawObj(const DocRect& position);
  virtual ~CDrawObj() = default;
  CDrawObj(const CDrawObj&) = delete;
  CDrawObj& operator=(const CDrawObj&) = delete;

  virtual const char* ClassName() const = 0;

  // The record (shape block and common block) at the reader's position.
  virtual void Load(ArchiveReader& in, CptFormat format, const PictureSink& pictures);
  virtual void Store(ArchiveWriter& out, const PictureSource& pictures) const;

  // After reading: colours other than black and white become black (names too), and a text box
  // with an automatic line colour and a coloured pen loses its outline.
  void NormaliseColours();

  bool IsTextBox() const { return IsTextBoxKind(fieldKind); }

  // Handles: 8 (1 top-left, clockwise to 8 left centre); a line has 2, its end is handle 5's point.
  virtual int HandleCount() const { return 8; }
  virtual DocPoint HandlePoint(int handle) const;
  // Whether the object touches the rectangle (any corner order).
  virtual bool Intersects(const DocRect& rect) const;
  // Moves the object; the document is marked modified when it changed.
  virtual void MoveTo(const DocRect& rect);
  virtual void OffsetPoints(std::int32_t, std::int32_t) {}
  // Draws the object onto a painter in logical units (y upwards); the base draws nothing.
  virtual void Draw(QPainter&, const DrawOptions&) {}
  // A new object of the same class with the same position, pen and brush (not text, font, field
  // data, colour names or points); the second form adds it to the document.
  std::unique_ptr<CDrawObj> Clone() const;
  CDrawObj& Clone(CDrawDoc& doc) const;

  std::int32_t penFlag = 1;
  PenRecord pen{kPenInsideFrame, 1, 1, 0};
  std::int32_t brushFlag = 1;
  BrushRecord brush{kBrushSolid, kWhite, 0};
  FontRecord font{};
  std::uint32_t textColour = 0;
  DocRect position{};
  DocRect pageCorner{};
  std::string text;  // ANSI code page
  std::int32_t textBoxFlag = 0;
  std::int32_t semitransparent = 0;
  std::int32_t editing = 0;
  std::int32_t alignment = 0;
  std::int32_t fieldKind = 0;
  std::filesystem::path picturePath;
  std::int32_t pictureByteCount = 0;
  std::int32_t pictureFlag = 0;
  std::int32_t selectionEdit = 0;
  std::string fillColourName;  // ANSI code page
  std::string lineColourName;
  std::string fontColourName;
  std::int32_t objectType = 0;
  float lineWeight = 1.0f;
  std::int32_t verticalSwap = 0;
  std::int32_t horizontalSwap = 0;
  std::int32_t verticalMagnification = 1;
  std::int32_t horizontalMagnification = 1;
  CDrawDoc* document = nullptr;

 protected:
  virtual std::unique_ptr<CDrawObj> NewOfSameClass() const = 0;
  void LoadCommon(ArchiveReader& in, CptFormat format, const PictureSink& pictures);
  void StoreCommon(ArchiveWriter& out, const PictureSource& pictures) const;
};

class CDrawRect : public CDrawObj {
 public:
  enum Shape : std::int32_t { kRectangle = 0, kEllipse = 1, kLine = 2, kFreehand = 3 };

  CDrawRect() = default;
  explicit CDrawRect(const DocRect& position, Shape shape = kRectangle) : CDrawObj(position), shape(shape) {}

  const char* ClassName() const override { return "CDrawRect"; }
  void Load(ArchiveReader& in, CptFormat format, const PictureSink& pictures) override;
  void Store(ArchiveWriter& out, const PictureSource& pictures) const override;
  int HandleCount() const override { return shape == kLine ? 2 : 8; }
  DocPoint HandlePoint(int handle) const override;
  bool Intersects(const DocRect& rect) const override;
  void OffsetPoints(std::int32_t dx, std::int32_t dy) override;
  // Freehand points on or past the page border are first moved one unit inside it.
  void Draw(QPainter& painter, const DrawOptions& options) override;
  // Appends a freehand point (a repeat of the last is ignored); the position becomes the points'
  // bounding box.
  void AddPoint(DocPoint point);

  std::int32_t shape = kRectangle;
  std::vector<DocPoint> points;  // freehand points
  std::int32_t pointCapacity = 0;

 protected:
  std::unique_ptr<CDrawObj> NewOfSameClass() const override {
    return std::make_unique<CDrawRect>(position, static_cast<Shape>(shape));
  }
};

inline constexpr std::uint32_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = 64ull << 20;
// The most a picture's pixels may take decoded as its file holds them (64 Mi pixels of 4 bytes):
// reading a picture holds that, its one-bit copy and a band of rows at a time.
inline constexpr std::uint64_t kMaxPictureDecodedBytes = 256ull << 20;

class CDrawImage : public CDrawObj {
 public:
  CDrawImage() : CDrawImage(DocRect{}) {}
  explicit CDrawImage(const DocRect& position);

  const char* ClassName() const override { return "CDrawImage"; }
  // Stretches the picture into the position; an edge at the page's side is drawn one unit inside
  // it, and a picture at its own size keeps it.
  void Draw(QPainter& painter, const DrawOptions& options) override;
  // Loads a picture file (its format found from its content) and holds it one bit a pixel; false
  // for an unknown format, a damaged file, or a picture wider or higher than kMaxPictureSide, of
  // more than kMaxPicturePixels or of more than kMaxPictureDecodedBytes decoded, which is refused
  // from its header before its pixels are read.
  bool PreparePicture(const std::filesystem::path& path);
  // Holds the picture made one bit a pixel by the engine's halftone (none for a null image).
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return *picture_; }

 protected:
  std::unique_ptr<CDrawObj> NewOfSameClass() const override { return std::make_unique<CDrawImage>(position); }

 private:
  std::shared_ptr<QImage> picture_;
};

// The rectangle with left <= right and top <= bottom numerically.
DocRect Normalized(const DocRect& rect);

// A rectangle in the file: left, top, right, bottom.
DocRect ReadRect(ArchiveReader& in);
void WriteRect(ArchiveWriter& out, const DocRect& rect);

// The object of a class name read from a file (CDrawRect or CDrawImage).
std::unique_ptr<CDrawObj> MakeObjectOfClass(const std::string& className);

}  // namespace leafwright
