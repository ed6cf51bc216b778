#include "pagemill/page_image.h"

#include <tiffio.h>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

namespace pagemill {
namespace {

// A3 at 600 dpi, the largest page the device scans.
constexpr std::uint32_t kMaxSide = 9921;
constexpr std::uint64_t kMaxPixels = 7016ULL * 9921ULL;

void Silent(const char*, const char*, va_list) {}

bool StartsWith(const std::filesystem::path& file, std::string_view magic) {
  std::ifstream in(file, std::ios::binary);
  std::string head(magic.size(), '\0');
  return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == magic;
}

QImage ReadTiff(const std::filesystem::path& file) {
  TIFFSetErrorHandler(Silent);
  TIFFSetWarningHandler(Silent);
  const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(file.c_str(), "r"), TIFFClose);
  if (!tiff) return {};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
    return {};
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<std::uint64_t>(width) * height > kMaxPixels)
    return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, pixels, ORIENTATION_TOPLEFT, 0)) return {};
  return image;  // libtiff's ABGR words are RGBA bytes on this little-endian machine
}

}  // namespace

QImage LoadPageImage(const std::filesystem::path& file) {
  if (StartsWith(file, "II*") || StartsWith(file, "MM")) return ReadTiff(file);
  QImage image;
  if (!StartsWith(file, "\xFF\xD8") || !image.load(QString::fromStdString(file.string()), "JPEG")) return {};
  if (static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) > kMaxPixels) return {};
  return image;
}

QIcon PagemillIcon(int id) {
  const int size = id == 128 ? 32 : 16;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 16.0, size / 16.0);
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  switch (id) {
    case 128:  // a page coming out of a box
      painter.setBrush(QColor(70, 110, 170));
      painter.drawRect(QRectF(1.5, 8.5, 13, 6));
      painter.setBrush(Qt::white);
      painter.drawRect(QRectF(4.5, 1.5, 7, 9));
      painter.drawLine(QPointF(6, 4), QPointF(10, 4));
      painter.drawLine(QPointF(6, 6), QPointF(10, 6));
      break;
    case 301:  // a document
      painter.setBrush(Qt::white);
      painter.drawRect(QRectF(3.5, 1.5, 9, 13));
      for (const double y : {4.0, 6.5, 9.0, 11.5}) painter.drawLine(QPointF(5, y), QPointF(11, y));
      break;
    case 302:  // a folder
    case 303:  // an open folder
      painter.setBrush(QColor(230, 190, 80));
      painter.drawRect(QRectF(1.5, 4.5, 13, 9));
      painter.drawRect(QRectF(1.5, 2.5, 5, 2));
      if (id == 303) {
        painter.setBrush(QColor(250, 220, 120));
        painter.drawPolygon(
            QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
      }
      break;
    case 304:  // the box root
      painter.setBrush(QColor(70, 110, 170));
      painter.drawRect(QRectF(1.5, 5.5, 13, 9));
      painter.setBrush(QColor(120, 160, 210));
      painter.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(4.5, 1.5), QPointF(11.5, 1.5), QPointF(14.5, 5.5)}));
      break;
    case 305:
    case 306: {  // previous and next page arrows
      painter.setBrush(QColor(40, 40, 40));
      painter.setPen(Qt::NoPen);
      const bool next = id == 306;
      painter.drawPolygon(
          QPolygonF({QPointF(next ? 5 : 11, 3), QPointF(next ? 5 : 11, 13), QPointF(next ? 11 : 5, 8)}));
      break;
    }
    default:
      break;
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace pagemill
