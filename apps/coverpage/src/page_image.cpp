/*
 * Keeps two separate bitmaps: a picture loaded from disk, which serves drawing and the size
 * getters, and a work bitmap that a page is drawn into and saved from. Page drawing goes through a
 * Qt surface: creating the work bitmap comes first, then a painter is taken on a surface of the
 * same size, and the save functions copy that surface back into the bitmap before writing. A
 * painted page therefore exists only in the surface until one of the save functions runs.
 */
#include "leafwright/page_image.h"

#include <QPainter>
#include <cstring>

#include "bounded_picture.h"
#include "leafwright/draw_doc.h"
#include "leafwright/fax_page_writer.h"
#include "leafwright/localized_strings.h"
#include "leafwright/resources.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platformgdi/engine.h"

namespace leafwright {

namespace {

// Index 0 is black and 1 white, so a set bit means white, which CopySurfaceToWork relies on. A
// 24-bit bitmap has no palette and is left alone.
void BlackAndWhitePalette(FIBITMAP* bitmap) {
  RGBQUAD* palette = FreeImage_GetPalette(bitmap);
  if (!palette) return;
  palette[0] = RGBQUAD{0, 0, 0, 0};
  palette[1] = RGBQUAD{255, 255, 255, 0};
}

void NoticeByHook(const std::string& text) {
  platform::MessageBoxRequest request;
  request.text = platform::Utf8ToWide(text);
  request.type = MB_OK;
  (void)platform::AnswerByHook(request);
}

}  // namespace

// An empty callback is replaced here, so Load can call notice_ without testing it.
CPageImage::CPageImage(Notice notice) : notice_(notice ? std::move(notice) : Notice(NoticeByHook)) {}

CPageImage::~CPageImage() {
  if (loaded_) FreeImage_Unload(loaded_);
  if (work_) FreeImage_Unload(work_);
}

// Returns 1 on success and 0 on failure. Only an unknown format raises a notice; a picture that
// LoadBoundedPicture refuses fails silently. The old picture is freed only once the new one is
// held, so a failed load keeps it.
int CPageImage::Load(const std::filesystem::path& path) {
  const std::string name = path.string();
  if (name.empty() || name.size() > kMaxPageImagePath) return 0;
  filePath_ = path;
  fileType_ = FreeImage_GetFileType(name.c_str(), 0);
  if (fileType_ == FIF_UNKNOWN) {
    notice_(CLrcText().GetString(resources::kIdsUnknownFormat));
    return 0;
  }
  FreeImageBitmap bitmap = LoadBoundedPicture(path, FREE_IMAGE_FORMAT(fileType_));
  if (!bitmap) return 0;
  if (loaded_) FreeImage_Unload(loaded_);
  loaded_ = bitmap.release();
  return 1;
}

// Right and bottom are exclusive edges. The result is the source picture's height in pixels, not
// the height drawn.
int CPageImage::Draw(QPainter& painter, int left, int top, int right, int bottom) const {
  if (!loaded_) return 0;
  const QImage picture = ToImage(loaded_);
  if (picture.isNull()) return 0;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QRect(left, top, right - left, bottom - top), picture);
  painter.restore();
  return picture.height();
}

int CPageImage::GetWidth() const { return loaded_ ? int(FreeImage_GetWidth(loaded_)) : 0; }
int CPageImage::GetHeight() const { return loaded_ ? int(FreeImage_GetHeight(loaded_)) : 0; }

int CPageImage::CreateMono(int width, int height) {
  // The sign test must come first: converted to unsigned 64-bit, -1 times -1 wraps to 1 and would
  // pass the limit.
  if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels) return 0;
  if (work_) FreeImage_Unload(work_);
  // Without this, CopySurfaceToWork could copy a surface of the old size into the new bitmap; an
  // empty one makes it refuse until CreateDrawingDC runs.
  surface_ = QImage();
  work_ = FreeImage_Allocate(width, height, 1);
  if (work_) BlackAndWhitePalette(work_);
  return work_ ? 1 : 0;
}

int CPageImage::CreateColor(int width, int height) {
  if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels) return 0;
  if (work_) FreeImage_Unload(work_);
  surface_ = QImage();
  work_ = FreeImage_Allocate(width, height, 24);
  return work_ ? 1 : 0;
}

// The painter points at surface_, so it must be gone before this object is destroyed or the
// surface is replaced by another create call.
std::unique_ptr<QPainter> CPageImage::CreateDrawingDC() {
  if (!work_) return nullptr;
  if (FreeImage_GetBPP(work_) == 1) BlackAndWhitePalette(work_);
  // A new surface holds zero bytes: index 0, black.
  surface_ = QImage(int(FreeImage_GetWidth(work_)), int(FreeImage_GetHeight(work_)), QImage::Format_RGB32);
  if (surface_.isNull()) return nullptr;
  // QImage leaves its memory uninitialised, so the black start has to be written.
  surface_.fill(Qt::black);
  return std::make_unique<QPainter>(&surface_);
}

bool CPageImage::CopySurfaceToWork() {
  if (!work_ || surface_.isNull()) return false;
  const int width = surface_.width(), height = surface_.height();
  const bool mono = FreeImage_GetBPP(work_) == 1;
  for (int y = 0; y < height; ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(surface_.constScanLine(y));
    // FreeImage stores rows bottom-up: surface row 0 goes to scan line height - 1.
    BYTE* target = FreeImage_GetScanLine(work_, height - 1 - y);
    // White bits are only ORed in below, so whites from an earlier copy would otherwise remain.
    if (mono) std::memset(target, 0, FreeImage_GetPitch(work_));
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = source[x];
      if (mono) {
        const ULONG rgb = ULONG(qRed(pixel)) | ULONG(qGreen(pixel)) << 8 | ULONG(qBlue(pixel)) << 16;
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (platform::gdi::IsWhite(rgb)) target[x / 8] |= BYTE(0x80 >> (x % 8));
      } else {
        target[3 * x + FI_RGBA_RED] = BYTE(qRed(pixel));
        target[3 * x + FI_RGBA_GREEN] = BYTE(qGreen(pixel));
        target[3 * x + FI_RGBA_BLUE] = BYTE(qBlue(pixel));
      }
    }
  }
  // Pitch includes row padding: a 24-bit row of 10 pixels takes 32 bytes, not 30.
  pixelBytes_ = int(FreeImage_GetPitch(work_) * FreeImage_GetHeight(work_));
  return true;
}

void CPageImage::SaveWork(const std::filesystem::path& bmpPath) {
  if (!CopySurfaceToWork()) return;
  FreeImage_Save(FIF_BMP, work_, bmpPath.string().c_str(), BMP_DEFAULT);
}

// Accepts only a one-bit work bitmap of exactly the upload size and returns an empty path
// otherwise. The intermediate BMP stays at bmpPath.
std::filesystem::path CPageImage::MakeUploadFile(const std::filesystem::path& bmpPath) {
  if (!work_ || FreeImage_GetBPP(work_) != 1 || FreeImage_GetWidth(work_) != unsigned(kUploadWidth) ||
      FreeImage_GetHeight(work_) != unsigned(kUploadHeight) || !CopySurfaceToWork())
    return {};
  const FreeImageBitmap upload(FreeImage_Allocate(kUploadWidth, kUploadHeight, 1));
  if (!upload) return {};
  BlackAndWhitePalette(upload.get());
  FreeImage_SetDotsPerMeterX(upload.get(), kUploadDotsPerMetre);
  FreeImage_SetDotsPerMeterY(upload.get(), kUploadDotsPerMetre);
  // Equal width and depth give equal pitch, so one block copy covers all rows with their padding.
  std::memcpy(FreeImage_GetBits(upload.get()), FreeImage_GetBits(work_),
              std::size_t{FreeImage_GetPitch(work_)} * kUploadHeight);
  if (!FreeImage_Save(FIF_BMP, upload.get(), bmpPath.string().c_str(), BMP_DEFAULT)) return {};
  std::filesystem::path out;
  EncodeBitmapToJbig(kFaxCodingMmr, bmpPath, out);
  return out;
}

bool DrawUploadPage(CDrawDoc& document, CPageImage& image) {
  if (!image.CreateMono(kUploadWidth, kUploadHeight)) return false;
  const auto painter = image.CreateDrawingDC();
  if (!painter) return false;
  // The surface starts black, so the paper has to be painted first.
  painter->fillRect(0, 0, kUploadWidth, kUploadHeight, Qt::white);
  // The target has one bit per pixel, so smoothing, which would produce grey edges, is turned off.
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::TextAntialiasing, false);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Logical units have y upwards with the page centred on (0, 0); a landscape page is scaled into
  // the portrait image as its field layout is.
  const std::int32_t w = document.PageWidth(), h = document.PageHeight();
  if (w <= 0 || h <= 0) return false;
  const double sx = double(kUploadWidth) / w, sy = double(kUploadHeight) / h;
  // For a page 1728 by 2200, the point (-864, 1100) maps to pixel (0, 0). Using h - h / 2 keeps
  // the top edge at 0 for odd heights too.
  painter->setTransform(QTransform(sx, 0, 0, -sy, (w / 2) * sx, (h - h / 2) * sy));
  DrawOptions options;
  options.printing = true;
  options.renderingUpload = true;
  document.Draw(*painter, options);
  painter->end();
  return true;
}

}  // namespace leafwright
