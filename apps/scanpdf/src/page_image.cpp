/*
 * Turns downloaded page files into images, tells whether such a file is complete, and draws the
 * program's icons. Page files go through the pagecodec readers, which report bad data by throwing
 * PageError; both page functions turn that into a plain result, a null image or false. The icons
 * are painted in code from simple shapes and need no image files.
 */
#include "pagemill/page_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>
#include <string>

#include "page_reader.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace pagemill {

QImage LoadPageImage(const std::filesystem::path& file) {
  // The encoders' page reader checks what the file claims before anything is allocated for it.
  std::string bytes;
  // A true result here means the read failed; the size limit keeps an oversized file out of
  // memory.
  if (platform::ReadWholeFile(file, bytes, pagecodec::kMaxPageFileBytes)) return {};
  try {
    // The content decides the format, not the file extension. The casts matter where char is
    // signed: the byte 0xFF would read as -1 and not equal 0xFF.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8) {
      const pagecodec::JpegPage page = pagecodec::ReadJpegPage(std::move(bytes));
      QImage image;
      if (!image.loadFromData(reinterpret_cast<const uchar*>(page.bytes.data()), static_cast<int>(page.bytes.size()),
                              "JPEG"))
        return {};
      return image;
    }
    const pagecodec::MonoPage page = pagecodec::ReadMonoPage(std::move(bytes));
    QImage image(static_cast<int>(page.width), static_cast<int>(page.height), QImage::Format_Mono);
    if (image.isNull()) return {};
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1 = black
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes: a row 100 pixels wide needs 13 bytes but takes 16 in the image.
    for (std::uint32_t y = 0; y < page.height; ++y)
      std::memcpy(image.scanLine(static_cast<int>(y)), page.rows.data() + y * page.RowBytes(), page.RowBytes());
    return image.convertToFormat(QImage::Format_Grayscale8);  // smooth scaling wants grey levels
  } catch (const pagecodec::PageError&) {
    return {};
  }
}

// The parsed page is thrown away; what counts is whether a reader throws. A colour page also has
// its JPEG data checked, beyond the parsing.
bool PageFileIsWhole(const std::filesystem::path& folder, DWORD fileId, int page, bool colour) {
  try {
    std::string bytes =
        pagecodec::LoadPageFile(platform::Utf8ToWide(folder.string()), fileId, page, colour ? "jpg" : "tif");
    if (colour)
      pagecodec::CheckJpegData(pagecodec::ReadJpegPage(std::move(bytes)));
    else
      pagecodec::ReadMonoPage(std::move(bytes));
    return true;
  } catch (const pagecodec::PageError&) {
    return false;
  }
}

QIcon PagemillIcon(int id) {
  const int size = id == 128 ? 32 : 16;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shapes are given on a 16 by 16 grid whatever the size: for id 128 the factor is 32 / 16 = 2,
  // for the others 1. Coordinates ending in .5 centre a one-unit outline on a pixel at factor 1,
  // so it stays sharp.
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
      // For 306 the corners are (5,3), (5,13) and (11,8), pointing right; 305 mirrors them to
      // point left.
      painter.drawPolygon(
          QPolygonF({QPointF(next ? 5 : 11, 3), QPointF(next ? 5 : 11, 13), QPointF(next ? 11 : 5, 8)}));
      break;
    }
    // An unknown id yields a fully transparent icon, not a null one.
    default:
      break;
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace pagemill
