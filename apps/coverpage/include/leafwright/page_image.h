#pragma once

// The editor's bitmap on top of FreeImage: a loaded picture (the upload dialog's preview of a
// page image from the device) and a work bitmap drawn into through a QPainter, which the upload
// turns into the fax page image file it sends. One-bit bitmaps have black at palette entry 0 and
// white at entry 1; a drawn colour becomes white or black by the graphics engine's one-bit rule.
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct FIBITMAP;
class QPainter;

namespace leafwright {

class CDrawDoc;

// The upload page: 1728 x 2332 pixels, 2880 pixels a metre (200 dpi).
inline constexpr int kUploadWidth = 1728;
inline constexpr int kUploadHeight = 2332;
inline constexpr unsigned kUploadDotsPerMetre = 2880;
inline constexpr std::size_t kMaxPageImagePath = 260;

class CPageImage {
 public:
  // Tells the user a text (the program passes its message box; by default the message box hook
  // answers it).
  using Notice = std::function<void(const std::string& text)>;

  explicit CPageImage(Notice notice = {});
  ~CPageImage();
  CPageImage(const CPageImage&) = delete;
  CPageImage& operator=(const CPageImage&) = delete;

  // Loads a picture file into the loaded bitmap, its format found from its content: 1, or 0 for
  // a path longer than 260 characters, an unknown format ("File Format UnKnown!" told), a picture
  // past the picture bounds (refused from its header) or a damaged file.
  int Load(const std::filesystem::path& path);
  // Stretches the loaded bitmap into the rectangle; the number of its rows drawn, 0 without one.
  int Draw(QPainter& painter, int left, int top, int right, int bottom) const;
  int GetWidth() const;
  int GetHeight() const;
  const std::filesystem::path& FilePath() const { return filePath_; }

  // Makes the work bitmap, one or 24 bits a pixel; 1 when it was made.
  int CreateMono(int width, int height);
  int CreateColor(int width, int height);
  // A painter over the drawing surface of the work bitmap (all black, index 0, at first); the
  // surface belongs to the object. nullptr without a work bitmap.
  std::unique_ptr<QPainter> CreateDrawingDC();
  // Copies the drawing surface into the work bitmap and saves it as a BMP file.
  void SaveWork(const std::filesystem::path& bmpPath);
  int GetPixelBytes() const { return pixelBytes_; }

  // Copies the drawn page of a one-bit 1728 x 2332 work bitmap into the upload bitmap, saves it
  // as a BMP file at `bmpPath` and converts that into a new temporary T.6 fax page file; the
  // file's path, empty when the page could not be written.
  std::filesystem::path MakeUploadFile(const std::filesystem::path& bmpPath);

 private:
  bool CopySurfaceToWork();

  Notice notice_;
  std::filesystem::path filePath_;
  int fileType_ = -1;
  FIBITMAP* loaded_ = nullptr;
  FIBITMAP* work_ = nullptr;
  QImage surface_;
  int pixelBytes_ = 0;
};

// Draws the document as the upload sends it into a one-bit 1728 x 2332 work bitmap of `image`: the
// page white, its top-left corner at pixel (0, 0), one unit a pixel (a landscape page scaled into
// the portrait page as its field layout is), without antialiasing and without field texts.
bool DrawUploadPage(CDrawDoc& document, CPageImage& image);

}  // namespace leafwright
