// The top menu's buttons and opening animation, with a page that records what they tell it.
#include "rollout_ui/menu_controls.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>

namespace rollout {
namespace {

// The controls reach their page through an owner pointer and a pointer to one of its methods; here
// both the button's enter and the animation's ended lead to a counter. Hover events are sent
// straight to the button, so no window is shown, while the animation needs the event loop to run.
class RecordingPage : public QWidget {
 public:
  void Stopped() { ++stops; }
  int stops = 0;
};

QImage Solid(QRgb colour) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(MenuControlsTest, HoverCallsTheOwnerAndShowsTheDescription) {
  RecordingPage page;
  auto* area = new QLabel(&page);
  // The button is given only the number 5039, so the label must carry it as its object name.
  area->setObjectName("5039");
  CInstallerMenuButton<RecordingPage> button;
  ASSERT_TRUE(button.Attach(5001, &page));
  button.owner = &page;
  button.enter = &RecordingPage::Stopped;
  button.SetDescription(5039, "Installs the drivers.");
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_EQ(page.stops, 1);
  EXPECT_EQ(area->text(), "Installs the drivers.");
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_EQ(area->text(), "");
  button.SetDescriptionId(5039, 39999);  // no such string: no description
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_EQ(area->text(), "");
}

TEST(MenuControlsTest, TheOpeningAnimationEndsOnceAndTellsItsPage) {
  RecordingPage page;
  CAnimationStaticEx<RecordingPage> animation(&page);
  animation.SetFrames({Solid(qRgb(1, 0, 0)), Solid(qRgb(0, 1, 0)), Solid(qRgb(0, 0, 1))});
  animation.owner = &page;
  animation.ended = &RecordingPage::Stopped;
  // With loop at 0 the three frames play once: the animation stops by itself on the last one,
  // index 2.
  animation.loop = 0;
  animation.interval = 1;
  animation.StartAnimation();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !animation.IsRunning(); }, 5000));
  EXPECT_EQ(page.stops, 1);
  EXPECT_EQ(animation.currentFrame, 2);
}

}  // namespace
}  // namespace rollout
