// The preview panels drawn offscreen from the module's bitmaps: the gradient of the frames against
// its formulas, the back buffer composed once, pictures where the rules place them, texts by their
// ink; and the pages of both builds with their pictures in the real sheets.
#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "build_column.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "picture_panel.h"
#include "platform/bitmap_resource.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/window_messages.h"
#include "platform_testing/screenshot.h"
#include "queue_data.h"
#include "settings_summary.h"
#include "sheet_context.h"
#include "ui_queue.h"

using namespace qx71xpui;
using gui_testing::Child;

namespace {

const QColor kKey(1, 2, 3);
const QColor kStart(27, 27, 27);
const QColor kEnd(255, 255, 255);

// One channel of the gradient as its rules give it.
int Expected(int start, int end, int i, int j, int height, int width, int kind) {
  const int step = end - start;
  if (kind == 1) return width == 0 ? start : start + step * j / width;
  if (kind == 2) return height == 0 ? start : start + step * i / height;
  if (i == 0) return start + step * j / width;
  if (j == 0) return start + step * i / height;
  if (i == height || j == width) return end;
  const int a = j * step / width, b = i * step / height;
  return std::min(end, start + static_cast<int>(std::sqrt(a * a + b * b)));
}

TEST(DrawGradientTest, EveryKindMatchesItsFormulaPixelForPixel) {
  struct Case {
    int kind, x0, y0, x1, y1;
  } const cases[] = {{1, 10, 0, 0, 6}, {2, 0, 10, 7, 0}, {3, 10, 10, 0, 0}, {3, 0, 0, 10, 10}, {3, 12, 4, 2, 12}};
  for (const Case& c : cases) {
    QImage dc(16, 16, QImage::Format_RGB32);
    dc.fill(Qt::black);
    DrawGradient(dc, c.x0, c.y0, kStart, c.x1, c.y1, kEnd, c.kind, kKey);
    const int width = std::abs(c.x1 - c.x0), height = std::abs(c.y1 - c.y0);
    const int sx = c.x1 >= c.x0 ? 1 : -1, sy = c.y1 >= c.y0 ? 1 : -1;
    for (int i = 0; i <= height; ++i) {
      for (int j = 0; j <= width; ++j) {
        QColor want(Expected(27, 255, i, j, height, width, c.kind), Expected(27, 255, i, j, height, width, c.kind),
                    Expected(27, 255, i, j, height, width, c.kind));
        if (want == kEnd) want = kKey;
        ASSERT_EQ(dc.pixelColor(c.x0 + j * sx, c.y0 + i * sy), want)
            << "kind " << c.kind << " row " << i << " column " << j;
      }
    }
  }
  // Channels move apart: each follows its own step.
  QImage dc(4, 1, QImage::Format_RGB32);
  DrawGradient(dc, 0, 0, QColor(0, 100, 200), 3, 0, QColor(30, 100, 110), 1, std::nullopt);
  EXPECT_EQ(dc.pixelColor(1, 0), QColor(10, 100, 170));
  EXPECT_EQ(dc.pixelColor(3, 0), QColor(30, 100, 110));  // no key: the end colour stands
}

class PicturePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parameters_.UserData = reinterpret_cast<ULONG_PTR>(&context_);
    SetWindowLongPtrW(static_cast<HWND>(&host_), DWLP_USER, reinterpret_cast<LONG_PTR>(&parameters_));
    auto& r = context_.settings;
    r.PaperSettings.Orientation = 1;
    r.PaperSettings.PaperCode = 3;
    r.PaperSettings.OutputPaper = -1;
    r.PaperSettings.Zoom = 1000;
    r.LayoutSettings.BindingSide = 1;
    host_.resize(640, 200);
  }
  void TearDown() override { SelectBuild(UiBuild::Printer); }

  // The panel of `kind` composed as the screen shows it.
  QImage Compose(PanelKind kind, int id, QSize size = {200, 160}) {
    auto* control = new PanelControl(&host_, id, kind);
    control->setGeometry(QRect(QPoint(0, 0), size));
    control->SetUp();
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    delete control;
    return image;
  }
  static QImage Bitmap(UINT id) {
    const HMODULE module[] = {platform::CurrentModule()};
    return platform::gui::LoadBitmapResource(module, id).convertToFormat(QImage::Format_RGB32);
  }
  // Whether `image` shows bitmap `id` at (x, y): its pixels but the key colour's, outside `skip`.
  static ::testing::AssertionResult Shows(const QImage& image, UINT id, int x, int y,
                                          const std::vector<QRect>& skip = {}) {
    const QImage picture = Bitmap(id);
    if (picture.isNull()) return ::testing::AssertionFailure() << "no bitmap " << id;
    for (int row = 0; row < picture.height(); ++row)
      for (int column = 0; column < picture.width(); ++column) {
        const QColor colour = picture.pixelColor(column, row);
        if (colour == QColor(0, 128, 128)) continue;
        if (std::ranges::any_of(skip, [&](const QRect& r) { return r.contains(column, row); })) continue;
        if (image.pixelColor(x + column, y + row) != colour)
          return ::testing::AssertionFailure() << "bitmap " << id << " differs at " << column << ", " << row;
      }
    return ::testing::AssertionSuccess();
  }
  // The columns holding white ink inside `rect`: first and last, or (-1, -1).
  static std::pair<int, int> InkColumns(const QImage& image, const QRect& rect) {
    int first = -1, last = -1;
    for (int x = rect.left(); x <= rect.right(); ++x)
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        if (qGray(image.pixel(x, y)) > 150) {
          if (first < 0) first = x;
          last = x;
        }
    return {first, last};
  }

  SheetContext context_;
  PageParameters parameters_{};
  QWidget host_;
};

TEST_F(PicturePanelTest, APanelShownTwiceWithoutChangeIsComposedOnce) {
  auto* control = new PanelControl(&host_, kFinishingPanel, PanelKind::Finishing);
  control->setGeometry(0, 0, 200, 140);
  control->SetUp();
  const QImage first = control->grab().toImage();
  const QImage second = control->grab().toImage();
  EXPECT_EQ(control->Panel().compositions, 1);
  EXPECT_EQ(first, second);
  context_.settings.LayoutSettings.Duplex = 1;
  MarkPanelDirty(control->Panel(), control);
  const QImage third = control->grab().toImage();
  EXPECT_EQ(control->Panel().compositions, 2);
  EXPECT_NE(third, second);
}

TEST_F(PicturePanelTest, TheDevicePanelIsItsGolden) {
  auto& options = context_.settings.DeviceOptions;
  options.Cassette2 = options.Cassette3 = options.DuplexUnit = options.Finisher = 1;
  const QImage image = Compose(PanelKind::Device, kDevicePanel);
  const QSize reference = Bitmap(30424).size();
  EXPECT_TRUE(Shows(image, 30417, (200 - reference.width()) / 2, (160 - reference.height()) / 2));
  // The frame: left, right and bottom edges; the band's outer column blends into the background.
  const QColor background = host_.palette().color(QPalette::Window);
  EXPECT_EQ(image.pixelColor(0, 80), background);
  EXPECT_EQ(image.pixelColor(10, 80), kStart);
  EXPECT_EQ(image.pixelColor(5, 80), QColor(27 + 228 * 5 / 10, 27 + 228 * 5 / 10, 27 + 228 * 5 / 10));
  EXPECT_EQ(image.pixelColor(100, 3), QColor(18, 28, 77));  // no top edge: the fill reaches the top
  const QString golden = QStringLiteral(PICTURE_GOLDENS "/device_panel_30417.png");
  if (std::getenv("PICTURE_WRITE_GOLDENS") != nullptr) image.save(golden);
  EXPECT_EQ(image, QImage(golden).convertToFormat(QImage::Format_RGB32));
}

TEST_F(PicturePanelTest, ABookletBoundOnTheRightShowsInsideLeftAndOutsideRight) {
  auto& layout = context_.settings.LayoutSettings;
  layout.Booklet = 1;
  layout.BindingPosition = 1;
  const QImage image = Compose(PanelKind::Finishing, kFinishingPanel, {200, 140});
  const int l = 11, r = 190, c = (l + r) / 2;
  const auto [leftFirst, leftLast] = InkColumns(image, QRect(l, 20, c - l, 15));
  const auto [rightFirst, rightLast] = InkColumns(image, QRect(c, 20, r - c, 15));
  ASSERT_GE(leftFirst, 0);
  ASSERT_GE(rightFirst, 0);
  const QFontMetrics metrics(host_.font());
  EXPECT_NEAR(leftLast - leftFirst + 1, metrics.boundingRect("Inside").width(), 3);
  EXPECT_NEAR(rightLast - rightFirst + 1, metrics.boundingRect("Outside").width(), 3);
  // The sheet 30550 under the six pages of the right binding.
  const QSize sheet = Bitmap(30550).size();
  const int x = c - sheet.width() / 2;
  std::vector<QRect> pages;
  for (const QPoint p :
       {QPoint(99, 25), QPoint(58, 13), QPoint(41, 17), QPoint(26, 17), QPoint(12, 7), QPoint(157, 18)})
    pages.emplace_back(p, Bitmap(30526).size());
  EXPECT_TRUE(Shows(image, 30550, x, 40, pages));
  EXPECT_TRUE(Shows(image, 30526, x + 99, 40 + 25));
  EXPECT_TRUE(Shows(image, 30533, x + 157, 40 + 18));
}

TEST_F(PicturePanelTest, TheFaxBuildsDuplexSheetsCarryPageNumbersButNoBindingMark) {
  const QColor binding(80, 140, 220);  // the binding marks' colour
  for (const bool fax : {false, true}) {
    SelectBuild(fax ? UiBuild::Fax : UiBuild::Printer);
    auto groups = GroupsOf(context_);
    groups.PaperSettings.Orientation = 1;
    groups.LayoutSettings.NupLayout = 1;
    groups.LayoutSettings.Duplex = 1;
    groups.LayoutSettings.BindingSide = 1;
    const QImage image = Compose(PanelKind::Finishing, kFinishingPanel, {200, 140});
    // 2-up portrait: landscape sheets side by side, pages 1 and 2 in front, 3 and 4 behind.
    const int l = 11, r = 190, c = (l + r) / 2, w = Bitmap(30451).width();
    const int xL = (l + c - w) / 2, xR = (c + r - w) / 2;
    EXPECT_TRUE(Shows(image, 30522, xL + 16, 40 + 14)) << fax;
    EXPECT_TRUE(Shows(image, 30523, xL + 58, 40 + 14)) << fax;
    EXPECT_TRUE(Shows(image, 30524, xR + 16, 40 + 14)) << fax;
    EXPECT_TRUE(Shows(image, 30525, xR + 58, 40 + 14)) << fax;
    int marks = 0;
    for (int y = 40; y < 40 + 64; ++y)
      for (int x = xL; x < xR + w; ++x) marks += image.pixelColor(x, y) == binding;
    EXPECT_EQ(marks > 0, !fax) << fax;
  }
}

TEST_F(PicturePanelTest, SettingInformationSkipsALineWithoutText) {
  const QSize row = Bitmap(30267).size();
  const int x = 100 - row.width() / 2 + 1;
  // Lines with a row picture: its left edge, where no text reaches.
  const auto rows = [&](const QImage& image) {
    int n = 0;
    for (int k = 0; k < 8; ++k) n += image.pixelColor(x, 30 + k * (row.height() - 1) + 2) == QColor(45, 60, 120);
    return n;
  };
  context_.settings.PaperSettings.CoverSheet = 1;
  EXPECT_EQ(rows(Compose(PanelKind::SettingInformation, kInformationPanel)), 8);
  context_.settings.PaperSettings.PaperCode = 999;  // no name: no Document or Paper line
  EXPECT_EQ(rows(Compose(PanelKind::SettingInformation, kInformationPanel)), 6);
  SelectBuild(UiBuild::Fax);
  GroupsOf(context_).PaperSettings.PaperCode = 3;
  GroupsOf(context_).PaperSettings.OutputPaper = -1;
  // The fax list: its seven labels (Document, Paper, Zoom, Resolution, Mode, Job Type, Show sent
  // documents list) all have a text for a known paper.
  EXPECT_EQ(SettingsSummary(SummaryOf(context_.faxSettings), 13065), u"Send");
  EXPECT_EQ(rows(Compose(PanelKind::SettingInformation, kInformationPanel)), 7);
  // The title centred across the panel.
  const QImage image = Compose(PanelKind::SettingInformation, kInformationPanel);
  const auto [first, last] = InkColumns(image, QRect(0, 15, 200, 15));
  EXPECT_NEAR((first + last) / 2.0, 100, 3);
}

// The pages of both builds in the real document sheet, the printer's with every option installed.
class PicturePagesTest : public ui_testing::UiQueueTest {};

TEST_F(PicturePagesTest, EveryPageShowsItsPicturesInBothBuilds) {
  for (const bool fax : {false, true}) {
    HANDLE printer = AddQueue(fax ? u"Fax" : u"Q", fax);
    ASSERT_NE(printer, nullptr);
    if (!fax) {
      driverrecord::PrinterData record{};
      ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
      auto& o = record.DeviceOptions;
      o.Cassette2 = o.Cassette3 = o.Cassette4 = o.Cassette5 = o.DuplexUnit = o.Finisher = 1;
      record.LayoutSettings.Duplex = 1;
      record.LayoutSettings.NupLayout = 3;
      ASSERT_TRUE(SavePrinterRecord(printer, record));
    }
    int panels = 0;
    UINT device = 0;
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      auto* tabs = Child<QTabWidget>(sheet, "Tabs");
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QWidget* page = tabs->widget(i);
        QApplication::processEvents();
        for (PanelControl* panel : PanelControls(page)) {
          panel->grab();
          ++panels;
          EXPECT_EQ(panel->Panel().dirty, 0) << page->objectName().toStdString();
          if (panel->Panel().kind == PanelKind::Device) device = panel->Panel().pictureId;
        }
        platform_testing::SaveScreenshot(*sheet, QString(fax ? "fax_" : "") + "pictures_" + page->objectName());
      }
      QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
    });
    driverrecord::DriverDevmode out{};
    DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_GE(panels, fax ? 3 : 12) << fax;
    if (!fax) EXPECT_EQ(device, 30447u);  // all cassettes, duplex unit and finisher
  }
}

}  // namespace

namespace {

using qx71xpui::PanelControl;
using qx71xpui::PanelControls;
using qx71xpui::PanelKind;

// The Setting Information rows of both builds on their first page: each row is as tall as the
// page's text below its 3-pixel top (the next row's picture starts there), and the panel holds the
// title and every row of the build's list (eight and seven).
TEST_F(PicturePagesTest, SettingInformationRowsHoldTheirTextAndFitThePanel) {
  const HMODULE module[] = {platform::CurrentModule()};
  const int pitch = platform::gui::LoadBitmapResource(module, 30267).height() - 1;
  for (const bool fax : {false, true}) {
    HANDLE printer = AddQueue(fax ? u"Fax" : u"Q", fax);
    ASSERT_NE(printer, nullptr);
    int checked = 0;
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      for (PanelControl* panel : PanelControls(Child<QTabWidget>(sheet, "Tabs")->widget(0))) {
        if (panel->Panel().kind != PanelKind::SettingInformation) continue;
        ++checked;
        EXPECT_LE(3 + panel->fontMetrics().height(), pitch) << fax;
        EXPECT_LE(30 + (fax ? 7 : 8) * pitch + 1, panel->height()) << fax;
      }
      QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
    });
    std::vector<BYTE> out(sizeof(driverrecord::DriverDevmode));
    DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(checked, 1) << fax;
  }
}

// The binding margin pictures of the Binding Margin dialog, one-sided and duplex, lie below their
// captions ("Front Side:", "Back Side:") as the dialog's font draws them: the picture's margin band
// (blue) starts below the caption's last row.
TEST_F(PicturePagesTest, BindingMarginPicturesStayBelowTheirCaptions) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  ChangeStored(printer, [](auto& r) {
    r.DeviceOptions.DuplexUnit = 1;
    r.LayoutSettings.BindingSide = 1;  // left: the band runs the picture's whole height
  });
  const QColor band(80, 140, 220);
  int panels = 0;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    auto* tabs = Child<QTabWidget>(sheet, "Tabs");
    QWidget* page = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == "PageLayoutPage") page = tabs->widget(i);
    ASSERT_NE(page, nullptr);
    tabs->setCurrentWidget(page);
    for (const char* duplex : {"1160", "1161"}) {
      QTest::mouseClick(Child<QAbstractButton>(page, duplex), Qt::LeftButton);
      gui_testing::OnModal("BindingMarginDialog", [&](QWidget* dialog) {
        QApplication::processEvents();
        for (PanelControl* panel : PanelControls(dialog)) {
          ++panels;
          const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
          int top = -1;
          for (int y = 0; y < image.height() && top < 0; ++y)
            for (int x = 0; x < image.width() && top < 0; ++x)
              if (image.pixelColor(x, y) == band) top = y;
          const int captionTop = panel->Panel().kind == PanelKind::BindingFront ? 15 : 5;
          EXPECT_GT(top, captionTop + panel->fontMetrics().height())
              << duplex << " " << panel->objectName().toStdString();
        }
        QTest::mouseClick(Child<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
      });
      QTest::mouseClick(Child<QPushButton>(page, "1166"), Qt::LeftButton);
    }
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  std::vector<BYTE> out(sizeof(driverrecord::DriverDevmode));
  DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                      DM_IN_PROMPT | DM_OUT_BUFFER);
  EXPECT_EQ(panels, 3);
}

}  // namespace
