// The Qt adapter: one QPainter drawing painted on a QImage preview and through the printer DC onto
// the recorder's raster page gives the same ink, pixel for pixel within a pixel's reach; the queue
// chooser lists the spooler's queues.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <fstream>
#include <iterator>

#include "platform_testing/mnemonics.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "platformgdi_qt/print_queue_chooser.h"
#include "platformgdi_qt/printer_paint_device.h"
#include "platformgdi_testing/recorder_queue.h"

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

using namespace platformgdi_testing;
using namespace platform::gdi;

namespace {

constexpr int kWidth = 400, kHeight = 300;

// Lines, ellipses, dashed and hatched shapes and text, without antialiasing (a printer's page is
// bilevel ink).
void Draw(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setPen(QPen(Qt::black, 0));
  p.drawLine(10, 10, 390, 40);
  p.drawEllipse(QRect(20, 60, 120, 80));
  p.setPen(QPen(Qt::black, 3, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(160, 60, 100, 70);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QBrush(Qt::black, Qt::CrossPattern));
  p.drawEllipse(QRect(280, 60, 100, 100));
  p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
  p.drawRect(20, 160, 120, 60);
  p.setBrush(Qt::black);
  p.translate(200, 180);
  p.rotate(15);
  p.drawRect(0, 0, 60, 20);
  p.resetTransform();
  QFont font("DejaVu Sans");
  font.setPixelSize(28);
  p.setFont(font);
  p.drawText(QPointF(160, 270), "Inked 123");
}

bool Ink(const BYTE* rgb) { return rgb[0] + rgb[1] + rgb[2] < 3 * 128; }

class QtAdapterTest : public RecorderQueueTest {
 protected:
  int ExpectPrintsAsPreview(const std::string& name, void (*draw)(QPainter&));
};

// Paints `draw` on a QImage preview and through the printer DC onto the recorder's page, saves
// both as `name`_preview.png and `name`_page.png, and expects the same ink within a pixel; answers
// the preview's inked pixels.
int QtAdapterTest::ExpectPrintsAsPreview(const std::string& name, void (*draw)(QPainter&)) {
  QImage preview(kWidth, kHeight, QImage::Format_RGB888);
  preview.fill(Qt::white);
  {
    QPainter p(&preview);
    draw(p);
  }
  preview.save(QString::fromStdString(name + "_preview.png"));

  Configure("page=400x300;hooks=0;pages=" + platform_testing::CurrentRoot().string());
  {
    PrinterDc dc(kQueue, nullptr);
    dc.StartDoc(u"Qt");
    dc.StartPage();
    qt::PrinterPaintDevice device(dc);
    EXPECT_EQ(device.width(), kWidth);
    EXPECT_EQ(device.height(), kHeight);
    EXPECT_EQ(device.logicalDpiX(), 100);
    QPainter p(&device);
    draw(p);
    p.end();
    dc.EndPage();
    dc.EndDoc();
  }
  std::ifstream in(platform_testing::CurrentRoot() / "page-1.ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  const std::vector<BYTE> page{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(page.size(), std::size_t(kWidth * kHeight * 3));
  if (page.size() != std::size_t(kWidth * kHeight * 3)) return 0;
  QImage(page.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888)
      .save(QString::fromStdString(name + "_page.png"));

  // Ink of one with no ink of the other within a pixel.
  auto pageInk = [&](int x, int y) { return Ink(&page[(std::size_t(y) * kWidth + std::size_t(x)) * 3]); };
  auto previewInk = [&](int x, int y) { return Ink(preview.constScanLine(y) + x * 3); };
  auto near = [&](auto ink, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && ink(nx, ny)) return true;
      }
    return false;
  };
  int inked = 0, stray = 0, missing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      inked += previewInk(x, y);
      stray += pageInk(x, y) && !near(previewInk, x, y);
      missing += previewInk(x, y) && !near(pageInk, x, y);
    }
  EXPECT_LE(stray * 100, inked) << stray << " stray of " << inked;
  EXPECT_LE(missing * 100, inked) << missing << " missing of " << inked;
  return inked;
}

TEST_F(QtAdapterTest, APainterDrawingPrintsAsItsPreview) { EXPECT_GT(ExpectPrintsAsPreview("qt_adapter", Draw), 3000); }

// The drawing clipped to a rectangle intersected with an ellipse, then a rectangle drawn past a
// clip that was switched off: ink outside the clip on the page shows as stray ink.
void DrawClipped(QPainter& p) {
  p.setClipRect(QRect(30, 20, 300, 220));
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(60, 40, 300, 240));
  p.setClipPath(ellipse, Qt::IntersectClip);
  p.fillRect(QRect(0, 222, kWidth, 30), Qt::black);
  Draw(p);
  p.setClipping(false);
  p.fillRect(QRect(340, 250, 50, 40), Qt::black);
}

TEST_F(QtAdapterTest, APainterClipPrintsAsItsPreview) {
  EXPECT_GT(ExpectPrintsAsPreview("qt_adapter_clipped", DrawClipped), 3000);
}

// A clip with nothing in it draws nothing, and the clip ends with the painter.
void DrawClippedAway(QPainter& p) {
  p.setClipRect(QRect(10, 10, 100, 100));
  p.setClipRect(QRect(200, 200, 50, 50), Qt::IntersectClip);
  Draw(p);
  QPaintDevice* device = p.device();
  p.end();
  p.begin(device);
  p.fillRect(QRect(100, 100, 20, 20), Qt::black);
}

TEST_F(QtAdapterTest, AnEmptyClipPrintsNothing) {
  EXPECT_EQ(ExpectPrintsAsPreview("qt_adapter_clipped_away", DrawClippedAway), 20 * 20);
}

// A hatched fill over earlier ink leaves the ink between its lines: a painter's background is
// transparent unless it asks for an opaque one.
void DrawHatchOverInk(QPainter& p) {
  p.fillRect(QRect(40, 40, 120, 80), Qt::black);
  p.fillRect(QRect(20, 20, 200, 160), QBrush(Qt::black, Qt::DiagCrossPattern));
}

TEST_F(QtAdapterTest, AHatchOverInkKeepsTheInkBetweenItsLines) {
  EXPECT_GT(ExpectPrintsAsPreview("qt_adapter_hatch_over_ink", DrawHatchOverInk), 120 * 80);
}

// A texture brush, an 8-pixel tile of lines on white, under a transform that scales it three
// times and turns y upwards: once over paper, once darkening the ink it covers, which stays between
// its lines.
void DrawTextureOverInk(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(100, 80, 120, 40), Qt::black);
  QImage tile(8, 8, QImage::Format_RGB32);
  tile.fill(Qt::white);
  for (int i = 0; i < 8; ++i) {
    tile.setPixel(i, i, qRgb(0, 0, 0));
    tile.setPixel(i, 0, qRgb(0, 0, 0));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QBrush(tile));
  p.setTransform(QTransform(3, 0, 0, -3, 200, 150));
  p.drawRect(QRectF(-60, -40, 40, 30));
  p.setCompositionMode(QPainter::CompositionMode_Darken);
  p.drawRect(QRectF(-50, 0, 100, 30));
}

TEST_F(QtAdapterTest, ATextureBrushPrintsAsItsPreviewAndDarkensWithoutCovering) {
  // Tile lines only, not a solid fill: well below the two rectangles' area.
  const int inked = ExpectPrintsAsPreview("qt_adapter_texture", DrawTextureOverInk);
  EXPECT_GT(inked, 120 * 40);
  EXPECT_LT(inked, 120 * 40 + (120 * 90 + 300 * 90) / 2);
}

TEST_F(QtAdapterTest, TheChooserListsTheSpoolersQueues) {
  EXPECT_EQ(qt::PrintQueues(), std::vector<std::u16string>{kQueue});
  qt::PrintQueueChooser chooser;
  auto* list = chooser.findChild<QListWidget*>("QueueList");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(chooser.Queue(), kQueue);
  EXPECT_TRUE(chooser.findChild<QPushButton*>("IDOK")->isEnabled());
  EXPECT_TRUE(platform_testing::MnemonicFaults(chooser).empty());
  EXPECT_TRUE(platform_testing::SaveScreenshot(chooser, "PrintQueueChooser"));
  list->setCurrentItem(nullptr);
  EXPECT_EQ(chooser.Queue(), u"");
  EXPECT_FALSE(chooser.findChild<QPushButton*>("IDOK")->isEnabled());
}

}  // namespace
