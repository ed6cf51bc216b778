// The owner-drawn controls, judged on rendered images and by their timers.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/screenshot.h"
#include "rollout_ui/animation_static.h"
#include "rollout_ui/custom_bitmap_check.h"
#include "rollout_ui/installer_buttons.h"

namespace rollout {
namespace {

// The limits leave a gap between the two tests, so blended edge pixels may count as neither. The
// button faces, grey 224 and grey 170, pass neither test, which leaves the caption to be found.
bool IsDark(QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }
bool IsYellow(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 90; }

// The rows of `image` holding a pixel that `test` accepts.
std::vector<int> RowsWith(const QImage& image, bool (*test)(QRgb), int fromX = 10) {
  // Rows are added from top to bottom and once each, so front() is the highest and back() the
  // lowest. fromX is cut from both sides: with 10 on an image 140 wide, columns 10 to 129 are
  // read. An image no wider than twice fromX gives no rows.
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = fromX; x < image.width() - fromX; ++x) {
      if (test(image.pixel(x, y))) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

// Sends the event straight to the widget and returns when it has been handled, so the tests need
// neither a shown window nor the real pointer.
void Hover(QWidget& widget, bool enter) {
  if (enter) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&widget, &event);
  } else {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
  }
}

TEST(CaptionBandsTest, TwoLinesInSixtyPixels) {
  // Neighbouring bands overlap: the second starts at 26 while the first ends at 32, so rows 26 to
  // 31 belong to both. With three lines the overlap is 5 rows, 35 to 39 and 55 to 59.
  EXPECT_EQ(CaptionBands(0, 60, 2), (std::vector<std::pair<int, int>>{{6, 32}, {26, 58}}));
  EXPECT_EQ(CaptionBands(10, 80, 3), (std::vector<std::pair<int, int>>{{15, 40}, {35, 60}, {55, 85}}));
}

TEST(InstallerButtonTest, TwoLineCaptionDrawsInItsBands) {
  QWidget page;
  CInstallerMiddleButton button;
  ASSERT_TRUE(button.Attach(5012, &page));
  EXPECT_EQ(button.objectName(), "5012");
  EXPECT_EQ(button.size(), QSize(140, 30));
  // The caption alone, without the bitmap's outline.
  CCustomBitmapButton plain;
  // Black, so that IsDark finds the caption. The height of 60 set next gives the two bands checked
  // above, 6 to 32 and 26 to 58.
  plain.SetCaptionColor(0);
  plain.resize(140, 60);
  plain.setText("Install\r\nDrivers");
  const QImage image = plain.grab().toImage();
  const auto rows = RowsWith(image, IsDark);
  // Must stop the test here, because front() and back() of an empty vector are undefined.
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 6);
  EXPECT_LT(rows.back(), 58);
  // Rows above 26 lie in the first band alone and rows from 32 on in the second alone, so the two
  // checks together prove that both lines were drawn.
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](int y) { return y < 26; }));
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](int y) { return y >= 32; }));
}

TEST(InstallerButtonTest, PressedShowsTheSelectedBitmapAndYellowCaption) {
  QWidget page;
  CInstallerMiddleButton button;
  ASSERT_TRUE(button.Attach(5012, &page));
  button.setText("Next");
  // The artwork's face colours: 224 grey normal, 170 grey selected; the corners are the key.
  EXPECT_EQ(button.grab().toImage().pixel(8, 15), qRgb(224, 224, 224));
  // Changes only the pressed look; no click is emitted, so nothing but the drawing is under test.
  button.setDown(true);
  QImage pressed = button.grab().toImage();
  platform_testing::SaveScreenshot(button, "rollout_middle_button_pressed");
  EXPECT_EQ(pressed.pixel(8, 15), qRgb(170, 170, 170));
  EXPECT_FALSE(RowsWith(pressed, IsYellow).empty());
  EXPECT_NE(pressed.pixel(0, 0), qRgb(0, 128, 128));  // the key colour shows the page through
  button.setDown(false);
  const QImage released = button.grab().toImage();
  EXPECT_EQ(released.pixel(8, 15), qRgb(224, 224, 224));
  EXPECT_TRUE(RowsWith(released, IsYellow).empty());
  // The dark caption has to come back; the absence of yellow alone would also hold for a button
  // with no caption.
  EXPECT_FALSE(RowsWith(released, IsDark).empty());
}

TEST(InstallerButtonTest, DisabledWithoutADisabledBitmapShowsTheNormalOne) {
  QWidget page;
  CInstallerMiddleButton button;
  ASSERT_TRUE(button.Attach(5012, &page));
  button.setEnabled(false);
  EXPECT_EQ(button.grab().toImage().pixel(8, 15), qRgb(224, 224, 224));
  CInstallerIcon icon;
  ASSERT_TRUE(icon.Attach(5013, &page));
  // Attaching leaves the icon disabled without a call to setEnabled, unlike the button above,
  // which the test disables itself.
  EXPECT_FALSE(icon.isEnabled());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  // Without a parent page Attach reports failure by its return value.
  EXPECT_FALSE(CInstallerMiddleButton().Attach(5012, nullptr));
}

TEST(CheckBoxTest, LeftTextPutsTheIndicatorRight) {
  // Both styles run through the same search, so only the expected columns differ.
  for (const bool leftText : {false, true}) {
    CCustomBitmapCheck check;
    check.resize(200, 24);
    check.SetStyle(leftText ? kLeftTextStyle : 0);
    check.setChecked(true);
    const QImage image = check.grab().toImage();
    // The checked indicator is green 255; find its columns.
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // An exact match leaves out blended pixels at the edge of the mark, which would blur the
        // column limits.
        if (image.pixel(x, y) == qRgb(0, 255, 0)) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
      }
    }
    // maxX is still -1 if no green was found. Without this stop, the right-hand style would pass
    // its lower limit with minX 200, and the other style would pass both of its checks.
    ASSERT_GE(maxX, 0) << leftText;
    if (leftText) {
      // The box is 15 wide and 3 from the edge: on the right the green must lie in columns 182 to
      // 197, on the left in 3 to 17.
      EXPECT_GT(minX, 200 - 3 - 15 - 1);
      EXPECT_LE(maxX, 200 - 3);
    } else {
      EXPECT_GE(minX, 3);
      EXPECT_LT(maxX, 3 + 15);
    }
  }
}

TEST(CheckBoxTest, DescriptionHoverShowsTheLastAndGivesTheAreaBack) {
  QWidget page;
  // The page owns the label. Its text before the first hover is what must come back after the last
  // one.
  auto* area = new QLabel("Choose the drivers.", &page);
  area->setObjectName("5077");
  CInstallerBaseCheck first, second, plain;
  ASSERT_TRUE(first.Attach(6001, &page));
  ASSERT_TRUE(second.Attach(6002, &page));
  ASSERT_TRUE(plain.Attach(6003, &page));
  first.SetDescription(u"The printer driver.");
  second.SetDescription(u"The fax driver.");
  Hover(plain, true);
  Hover(first, true);
  Hover(second, true);
  // Three checks were entered but the count is 2, because the one without a description is not
  // counted. The count is static and shared by the checks, so a test has to leave each check it
  // entered.
  EXPECT_EQ(CInstallerBaseCheck::HoverCount(), 2);
  EXPECT_EQ(area->text().trimmed(), "The fax driver.");
  // Leaving a check that is not the last one entered must not disturb the description on show.
  Hover(first, false);
  EXPECT_EQ(area->text().trimmed(), "The fax driver.");
  Hover(second, false);
  Hover(plain, false);
  EXPECT_EQ(CInstallerBaseCheck::HoverCount(), 0);
  // Compared without trimmed(), unlike the descriptions: the first text has to return exactly.
  EXPECT_EQ(area->text(), "Choose the drivers.");
}

TEST(CheckBoxTest, ToggleOnlyWhenAllowed) {
  QWidget page;
  CInstallerBaseCheck check;
  ASSERT_TRUE(check.Attach(6001, &page));
  check.resize(100, 20);
  check.SetToggleAllowed(false);
  QTest::mouseClick(&check, Qt::LeftButton);
  EXPECT_FALSE(check.isChecked());
  check.SetToggleAllowed(true);
  // The same click as before now works, which shows that the first was refused by the flag and did
  // not just miss the control.
  QTest::mouseClick(&check, Qt::LeftButton);
  EXPECT_TRUE(check.isChecked());
}

// RGB32 has no transparency, so a pixel reads back exactly as the qRgb value it was filled with.
QImage Solid(QRgb colour) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(AnimationTest, ThreeFramesWithoutLoopStopTheTimer) {
  CAnimationStatic animation;
  animation.SetFrames({Solid(qRgb(255, 0, 0)), Solid(qRgb(0, 255, 0)), Solid(qRgb(0, 0, 255))});
  animation.loop = 0;
  animation.interval = 1;
  std::vector<QRgb> shown;
  animation.StartAnimation();
  // The id is kAnimationTimerId while the animation runs and 0 once it has stopped.
  ASSERT_EQ(animation.TimerId(), kAnimationTimerId);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QPixmap pixmap = animation.pixmap();
        if (!pixmap.isNull() && (shown.empty() || shown.back() != pixmap.toImage().pixel(0, 0))) {
          shown.push_back(pixmap.toImage().pixel(0, 0));
        }
        // qWaitFor handles events between two calls of this function, which lets the timer fire.
        // It gives up after 5000 ms, so an animation that never stops fails the test instead of
        // hanging it.
        return !animation.IsRunning();
      },
      5000));
  EXPECT_EQ(animation.TimerId(), 0);
  // Without looping the animation rests on its last frame, index 2, and does not wrap to 0.
  EXPECT_EQ(animation.currentFrame, 2);
  EXPECT_EQ(animation.pixmap().toImage().pixel(0, 0), qRgb(0, 0, 255));
}

TEST(AnimationTest, FrameSteppingAtTheEnds) {
  CAnimationStatic animation;
  animation.SetFrames({Solid(qRgb(1, 1, 1)), Solid(qRgb(2, 2, 2))});
  // With two frames the index goes 0, 1, 0; one step back from 0 then wraps to the last frame, 1.
  animation.NextFrame();
  animation.NextFrame();
  EXPECT_EQ(animation.currentFrame, 0);
  animation.PreviousFrame();
  EXPECT_EQ(animation.currentFrame, 1);
}

TEST(AnimationTest, EveryBitmapOfTheFolderInNameOrder) {
  namespace fs = std::filesystem;
  const fs::path folder = platform_testing::CurrentRoot() / "movie";
  fs::create_directories(folder);
  // Saved before A2.BMP but expected after it, so the order can't come from the time of creation.
  // The capital extension of the other file must be accepted too.
  ASSERT_TRUE(Solid(qRgb(0, 0, 200)).save(QString::fromStdString((folder / "b.bmp").string()), "BMP"));
  ASSERT_TRUE(Solid(qRgb(200, 0, 0)).save(QString::fromStdString((folder / "A2.BMP").string()), "BMP"));
  ASSERT_TRUE(Solid(qRgb(0, 200, 0)).save(QString::fromStdString((folder / "c.png").string()), "PNG"));
  // Has the right extension and first letters but can't be decoded, so it must be skipped without
  // ending the search. The temporary stream closes the file at the end of this statement, before
  // the folder is read.
  std::ofstream(folder / "broken.bmp") << "BM not a bitmap";
  CAnimationStatic animation;
  animation.SetBitmapDirectory(platform::Utf8ToWide(folder.string()));
  ASSERT_EQ(animation.Frames().size(), 2u);
  EXPECT_EQ(animation.Frames()[0].pixel(0, 0), qRgb(200, 0, 0));
  EXPECT_EQ(animation.Frames()[1].pixel(0, 0), qRgb(0, 0, 200));

  // A single bitmap is one frame.
  fs::remove(folder / "A2.BMP");
  // The folder is read when it is set, so it is set again after the removal. The new frames
  // replace the old ones; appending would give 3.
  animation.SetBitmapDirectory(platform::Utf8ToWide(folder.string()));
  EXPECT_EQ(animation.Frames().size(), 1u);
  animation.SetBitmapDirectory(u"");
  EXPECT_TRUE(animation.Frames().empty());
}

}  // namespace
}  // namespace rollout
