// The page drawn at one logical unit per pixel without antialiasing, compared with small bitmaps
// written by hand ("1" ink, "0" paper; the top row is the highest logical y).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <limits>
#include <memory>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "leafwright/draw_doc.h"

namespace leafwright {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "leafwright_core_tests";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

// The logical area [left, left + width) x [0, height) of the page drawn into an image of that size:
// the logical point (x, y) is the pixel corner (x - left, height - y).
QImage DrawArea(CDrawDoc& doc, int width, int height, const DrawOptions& options = {}, int left = 0) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setTransform(QTransform(1, 0, 0, -1, -left, height));
  doc.Draw(painter, options);
  return image;
}

// The image as the rows of a plain PBM ("P1 width height" then the rows).
std::string ToPbm(const QImage& image) {
  std::ostringstream out;
  out << "P1 " << image.width() << " " << image.height() << "\n";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) out << (image.pixelColor(x, y) == Qt::white ? '0' : '1');
    out << "\n";
  }
  return out.str();
}

std::unique_ptr<CDrawRect> Shape(DocRect position, CDrawRect::Shape shape) {
  auto object = std::make_unique<CDrawRect>(position, shape);
  object->lineColourName = "Black";
  return object;
}

struct Golden {
  const char* what;
  std::function<std::unique_ptr<CDrawRect>()> make;
  int width, height;
  const char* pbm;
};

TEST(PageDrawing, ShapesDashesAndHatchesMatchTheirBitmaps) {
  EnsureApplication();
  const Golden goldens[] = {
      {"rectangle, 1-unit inside-frame pen, white fill",
       [] {
         return Shape({2, 9, 8, 3}, CDrawRect::kRectangle);
       },
       10, 12,
       "P1 10 12\n"
       "0000000000\n"
       "0000000000\n"
       "0000000000\n"
       "0011111100\n"
       "0010000100\n"
       "0010000100\n"
       "0010000100\n"
       "0010000100\n"
       "0011111100\n"
       "0000000000\n"
       "0000000000\n"
       "0000000000\n"},
      {"rectangle, 2-unit pen, corners given bottom-right first",
       [] {
         auto r = Shape({8, 1, 1, 8}, CDrawRect::kRectangle);
         r->pen.widthX = r->pen.widthY = 2;
         return r;
       },
       9, 9,
       "P1 9 9\n"
       "000000000\n"
       "011111110\n"
       "011111110\n"
       "011000110\n"
       "011000110\n"
       "011000110\n"
       "011111110\n"
       "011111110\n"
       "000000000\n"},
      {"line, end point left out",
       [] {
         return Shape({1, 3, 9, 3}, CDrawRect::kLine);
       },
       10, 5,
       "P1 10 5\n"
       "0000000000\n"
       "0000000000\n"
       "0111111110\n"
       "0000000000\n"
       "0000000000\n"},
      {"dashed line: 15 on, 5 off",
       [] {
         auto r = Shape({0, 2, 28, 2}, CDrawRect::kLine);
         r->pen.style = 1;
         return r;
       },
       30, 3,
       "P1 30 3\n"
       "000000000000000000000000000000\n"
       "111111111111111000001111111100\n"
       "000000000000000000000000000000\n"},
      {"dotted rectangle outline: 5 on, 5 off from the bottom-left corner, on round the corners",
       [] {
         auto r = Shape({0, 11, 12, 1}, CDrawRect::kRectangle);
         r->pen.style = 2;
         r->brushFlag = 0;
         return r;
       },
       14, 12,
       "P1 14 12\n"
       "00000000000000\n"
       "11111000001110\n"
       "00000000000010\n"
       "00000000000010\n"
       "00000000000000\n"
       "00000000000000\n"
       "00000000000000\n"
       "10000000000000\n"
       "10000000000000\n"
       "10000000000010\n"
       "10000000000010\n"
       "11111000001110\n"},
      {"horizontal hatch: every eighth row of the page",
       [] {
         auto r = Shape({0, 16, 16, 0}, CDrawRect::kRectangle);
         r->penFlag = 0;
         r->brush = {2, 0, 0};
         return r;
       },
       16, 16,
       "P1 16 16\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "1111111111111111\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "0000000000000000\n"
       "1111111111111111\n"},
      {"rising diagonal hatch inside a 1-unit frame",
       [] {
         auto r = Shape({0, 8, 8, 0}, CDrawRect::kRectangle);
         r->brush = {2, 0, 3};
         return r;
       },
       8, 8,
       "P1 8 8\n"
       "11111111\n"
       "10000011\n"
       "10000101\n"
       "10001001\n"
       "10010001\n"
       "10100001\n"
       "11000001\n"
       "11111111\n"},
  };
  for (const Golden& golden : goldens) {
    CDrawDoc doc;
    doc.AddObject(golden.make());
    EXPECT_EQ(ToPbm(DrawArea(doc, golden.width, golden.height)), golden.pbm) << golden.what;
  }
}

TEST(PageDrawing, HugeCoordinatesDrawOnlyWhatThePageShows) {
  EnsureApplication();
  CDrawDoc doc;
  auto line = Shape({std::numeric_limits<std::int32_t>::min(), 2, std::numeric_limits<std::int32_t>::max(), 2},
                    CDrawRect::kLine);
  line->pen.style = 1;
  doc.AddObject(std::move(line));
  // The dashes start 16 units left of the page's left edge (-864): 880 units, 44 whole periods,
  // before x = 0.
  EXPECT_EQ(ToPbm(DrawArea(doc, 30, 3)),
            "P1 30 3\n"
            "000000000000000000000000000000\n"
            "111111111111111000001111111111\n"
            "000000000000000000000000000000\n");
}

TEST(PageDrawing, FreehandPointsAtThePageBorderMoveInside) {
  EnsureApplication();
  CDrawDoc doc;
  auto freehand = Shape({}, CDrawRect::kFreehand);
  freehand->points = {{-900, 0}, {-864, 1166}, {864, -1166}, {0, 5000}, {10, 10}};
  CDrawRect& drawn = static_cast<CDrawRect&>(doc.AddObject(std::move(freehand)));
  DrawArea(doc, 4, 4);
  const std::vector<DocPoint> inside{{-863, 0}, {-863, 1165}, {863, -1165}, {0, 1165}, {10, 10}};
  EXPECT_EQ(drawn.points, inside);
}

TEST(PageDrawing, PicturesAreStretchedOneBitAPixel) {
  EnsureApplication();
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixelColor(0, 0, Qt::black);  // top-left
  const struct {
    DocRect position;
    int left;
    const char* pbm;
  } cases[] = {
      {{2, 6, 4, 4},
       0,
       "P1 6 6\n"
       "001000\n"
       "000000\n"
       "000000\n"
       "000000\n"
       "000000\n"
       "000000\n"},
      {{0, 6, 4, 2},
       0,  // stretched to twice its size
       "P1 6 6\n"
       "110000\n"
       "110000\n"
       "000000\n"
       "000000\n"
       "000000\n"
       "000000\n"},
      {{862, 6, 864, 4},
       858,  // its right edge at the page's: moved inside with its left edge
       "P1 6 6\n"
       "000100\n"
       "000000\n"
       "000000\n"
       "000000\n"
       "000000\n"
       "000000\n"},
  };
  for (const auto& c : cases) {
    CDrawDoc doc;
    auto image = std::make_unique<CDrawImage>(c.position);
    image->SetPicture(picture);
    EXPECT_EQ(image->Picture().format(), QImage::Format_Mono);
    doc.AddObject(std::move(image));
    EXPECT_EQ(ToPbm(DrawArea(doc, 6, 6, {}, c.left)), c.pbm);
  }
}

TEST(PageDrawing, ADraggedPictureShowsOnlyADottedOutline) {
  EnsureApplication();
  const DocRect position{1, 7, 11, 1};
  QImage black(10, 6, QImage::Format_RGB32);
  black.fill(Qt::black);
  CDrawDoc doc;
  auto made = std::make_unique<CDrawImage>(position);
  made->SetPicture(black);
  made->pictureFlag = 1;
  CDrawObj* picture = &doc.AddObject(std::move(made));
  CDrawObj* other = &doc.AddObject(Shape({20, 5, 22, 3}, CDrawRect::kRectangle));

  // What a dotted black frame with no fill looks like at that place.
  CDrawDoc frameDoc;
  auto frame = Shape(position, CDrawRect::kRectangle);
  frame->pen = {2, 1, 1, 0};
  frame->brushFlag = 0;
  frameDoc.AddObject(std::move(frame));
  frameDoc.AddObject(Shape({20, 5, 22, 3}, CDrawRect::kRectangle));
  const std::string dottedFrame = ToPbm(DrawArea(frameDoc, 24, 9));

  CDrawDoc fullDoc;
  auto full = std::make_unique<CDrawImage>(position);
  full->SetPicture(black);
  fullDoc.AddObject(std::move(full));
  fullDoc.AddObject(Shape({20, 5, 22, 3}, CDrawRect::kRectangle));
  const std::string fullPicture = ToPbm(DrawArea(fullDoc, 24, 9));
  ASSERT_NE(dottedFrame, fullPicture);

  CDrawObj* const both[] = {picture, other};
  CDrawObj* const onlyOther[] = {other};
  const struct {
    const char* what;
    std::span<CDrawObj* const> dragged;
    const std::string& expected;
  } cases[] = {
      {"no drag", {}, fullPicture},
      {"the picture among the dragged", both, dottedFrame},
      {"another object dragged", onlyOther, fullPicture},
  };
  for (const auto& c : cases) {
    DrawOptions options;
    options.dragged = c.dragged;
    EXPECT_EQ(ToPbm(DrawArea(doc, 24, 9, options)), c.expected) << c.what;
  }
}

TEST(PageDrawing, PictureFilesBecomeOneBitAtTheirSizeAndHugeOnesAreRefused) {
  EnsureApplication();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("leafwright_pictures_" + std::to_string(QCoreApplication::applicationPid()));
  std::filesystem::create_directories(folder);
  QImage small(100, 50, QImage::Format_RGB32);
  small.fill(Qt::gray);
  ASSERT_TRUE(small.save(QString::fromStdString((folder / "small.bmp").string()), "BMP"));
  {
    std::ofstream text(folder / "text.bmp");
    text << "not a picture\n";
  }
  // A bitmap header of 20000 x 20000 pixels, 24 bits each, without its 1.2 GB of pixels.
  {
    std::vector<std::uint8_t> bmp(54, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) bmp[at + i] = std::uint8_t(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 20000, 4);
    put(22, 20000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream out(folder / "huge.bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  }
  const struct {
    const char* file;
    bool loads;
    QSize size;
  } cases[] = {
      {"small.bmp", true, {100, 50}},
      {"text.bmp", false, {}},
      {"huge.bmp", false, {}},
      {"missing.bmp", false, {}},
  };
  for (const auto& c : cases) {
    CDrawImage image;
    EXPECT_EQ(image.PreparePicture(folder / c.file), c.loads) << c.file;
    if (!c.loads) continue;
    EXPECT_EQ(image.Picture().size(), c.size) << c.file;
    EXPECT_EQ(image.Picture().format(), QImage::Format_Mono) << c.file;
  }
  std::filesystem::remove_all(folder);
}

// A picture read from its file is made black and white a band of rows at a time; the bands meet
// without a seam: the same bits as the engine's halftone of the whole picture, whatever the file's
// pixel layout.
TEST(PageDrawing, APictureReadInBandsIsHalftonedAsAWhole) {
  EnsureApplication();
  QImage picture(301, 211, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 255) / 300, (y * 255) / 210, (x ^ y) & 0xFF));
  const struct {
    const char* name;
    QImage::Format format;
    const char* type;
  } layouts[] = {
      {"rgb.png", QImage::Format_RGB32, "PNG"},        {"rgba.png", QImage::Format_ARGB32, "PNG"},
      {"palette.png", QImage::Format_Indexed8, "PNG"}, {"mono.bmp", QImage::Format_Mono, "BMP"},
      {"rgb555.bmp", QImage::Format_RGB555, "BMP"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const auto file = std::filesystem::temp_directory_path() /
                      (std::to_string(QCoreApplication::applicationPid()) + "_leafwright_" + layout.name);
    ASSERT_TRUE(picture.convertToFormat(layout.format).save(QString::fromStdString(file.string()), layout.type));
    CDrawImage read;
    ASSERT_TRUE(read.PreparePicture(file));
    CDrawImage whole;
    whole.SetPicture(QImage(QString::fromStdString(file.string())));
    std::filesystem::remove(file);
    ASSERT_EQ(read.Picture().size(), picture.size());
    EXPECT_TRUE(read.Picture().convertToFormat(QImage::Format_RGB32) ==
                whole.Picture().convertToFormat(QImage::Format_RGB32));
  }
}

// The bounding box of the pixels of a colour; null when there are none.
QRect InkOf(const QImage& image, QColor colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

std::unique_ptr<CDrawRect> TextBox(std::int32_t kind, const char* lineColourName) {
  auto box = std::make_unique<CDrawRect>(DocRect{10, 90, 190, 10});
  box->fieldKind = kind;
  box->alignment = 1;
  box->text = "Wo Wo Wo Wo Wo Wo Wo";
  box->lineColourName = lineColourName;
  box->penFlag = 0;
  box->font.height = -20;
  std::strcpy(box->font.faceName, "Arial");
  return box;
}

// A label, and the Text Object tool's box (kind 0 with the text box flag), on screen, on paper and
// in the upload.
TEST(PageDrawing, TextIsInkInsideItsBox) {
  EnsureApplication();
  for (const bool tool : {false, true}) {
    for (const auto& [printing, upload] : {std::pair{false, false}, {true, false}, {true, true}}) {
      SCOPED_TRACE(std::string(tool ? "text tool" : "label") + (upload ? ", upload" : printing ? ", paper" : ""));
      CDrawDoc doc;
      auto box = TextBox(tool ? 0 : kKindLabel, "Black");
      box->textBoxFlag = tool ? 1 : 0;
      doc.AddObject(std::move(box));
      DrawOptions options;
      options.printing = printing;
      options.renderingUpload = upload;
      const QImage page = DrawArea(doc, 200, 100, options);
      const QRect ink = InkOf(page, Qt::black);
      ASSERT_FALSE(ink.isNull());
      // The box in pixels (x 10 to 190, y 10 to 90 upwards), inset by 1 for the zero pen.
      EXPECT_TRUE(QRect(QPoint(11, 11), QPoint(188, 88)).contains(ink))
          << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
      // Twenty characters do not fit on one line of 178 units: the text takes more than one line.
      EXPECT_GT(ink.height(), 20);
    }
  }
}

TEST(PageDrawing, AutomaticFrameIsAGuideOnScreenAndNothingInTheUpload) {
  EnsureApplication();
  const struct {
    std::int32_t kind;
    bool upload;
    bool guide, text;
  } cases[] = {
      {kKindLabel, false, true, true},
      {kKindLabel, true, false, true},
      {kFirstFieldKind, false, true, true},
      {kFirstFieldKind, true, false, false},  // the device fills the field in
  };
  for (const auto& c : cases) {
    CDrawDoc doc;
    doc.AddObject(TextBox(c.kind, "Auto"));
    DrawOptions options;
    options.renderingUpload = c.upload;
    const QImage page = DrawArea(doc, 200, 100, options);
    EXPECT_EQ(!InkOf(page, QColor(0, 0xFF, 0xFF)).isNull(), c.guide) << c.kind << " " << c.upload;
    EXPECT_EQ(!InkOf(page, Qt::black).isNull(), c.text) << c.kind << " " << c.upload;
  }
}

// The page shown at half and at a quarter of a pixel a unit, as the view's two smallest zoom steps
// show it: a one-unit frame keeps its four edges, every hatch shows, and a line is a pixel wide
// along its whole length.
TEST(PageDrawing, ShownSmallFramesHatchesAndLinesKeepAPixel) {
  EnsureApplication();
  const auto draw = [](std::unique_ptr<CDrawRect> object, double scale) {
    CDrawDoc doc;
    doc.AddObject(std::move(object));
    const int size = int(400 * scale);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(QTransform(scale, 0, 0, -scale, 0, size));
    doc.Draw(painter);
    return image;
  };
  const auto ink = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  for (const double scale : {0.5, 0.25}) {
    SCOPED_TRACE(scale);
    // The frame's four sides: ink along at least nine tenths of each side of its box.
    const QImage frame = draw(Shape({41, 359, 359, 41}, CDrawRect::kRectangle), scale);
    const QRect box = InkOf(frame, Qt::black);
    ASSERT_FALSE(box.isNull());
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      left += ink(frame, box.left(), y), right += ink(frame, box.right(), y);
    for (int x = box.left(); x <= box.right(); ++x)
      top += ink(frame, x, box.top()), bottom += ink(frame, x, box.bottom());
    for (const int side : {left, right}) EXPECT_GE(side * 10, box.height() * 9);
    for (const int side : {top, bottom}) EXPECT_GE(side * 10, box.width() * 9);
    EXPECT_NEAR(box.width(), 318 * scale, 2);
    // Every hatch: some ink, but no solid fill.
    for (std::int32_t hatch = 0; hatch <= 5; ++hatch) {
      auto filled = Shape({40, 360, 360, 40}, CDrawRect::kRectangle);
      filled->penFlag = 0;
      filled->brush = {2, 0, hatch};
      const QImage image = draw(std::move(filled), scale);
      int inked = 0, area = 0;
      for (int y = int(60 * scale); y < int(340 * scale); ++y)
        for (int x = int(60 * scale); x < int(340 * scale); ++x) inked += ink(image, x, y), ++area;
      EXPECT_GT(inked * 10, area) << "hatch " << hatch;
      EXPECT_LT(inked * 10, area * 9) << "hatch " << hatch;
    }
    // A line two units wide: ink in every column it crosses.
    auto line = Shape({40, 80, 360, 320}, CDrawRect::kLine);
    line->pen.widthX = line->pen.widthY = 2;
    line->pen.style = kPenSolid;
    const QImage drawn = draw(std::move(line), scale);
    for (int x = int(44 * scale); x < int(356 * scale); ++x) {
      bool any = false;
      for (int y = 0; y < drawn.height(); ++y) any = any || ink(drawn, x, y);
      EXPECT_TRUE(any) << "column " << x;
    }
  }
}

}  // namespace
}  // namespace leafwright
