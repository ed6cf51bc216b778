/*
 * Lets a test drive a real CDrawView through Qt's own event delivery. SetUp resets the shared
 * state behind Editor(), points it at the fixture's clock and hooks message boxes before it builds
 * the window and view over doc. A test then adds shapes, may change the zoom, and sends input,
 * with mouse and context menu events going to the viewport and keys to the view. heldButtons
 * carries the pressed button from one mouse event to the next. TearDown destroys the window while
 * doc and clock still exist, then detaches the shared state from them.
 */
#pragma once

// A template document shown in an editing view inside a small host window, offscreen at 96 dpi
// with the editor's state reset and a clock the test moves; mouse and key events go to the view
// as the window system would send them.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "leafwright/draw_view.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform_testing/qt_application.h"

namespace leafwright::testing {

// One past the last column, unlike QRect::right(): x 10 with width 5 gives 15, not 14.
inline int Right(const QRect& r) { return r.x() + r.width(); }

inline ::testing::Environment* const g_application = platform_testing::AddQtApplication();

class ViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    EditorState& e = Editor();
    // The default font is carried across the reset, which would otherwise replace it with that of
    // a fresh EditorState.
    const FontRecord font = e.DefaultObjectFont;
    e = EditorState{};
    e.DefaultObjectFont = font;
    e.ScreenDpi = 96;
    e.ZoomStep = -1;
    // 192 units over 96 dots per inch makes two document units to a pixel.
    e.UnitsPerInch = 192;
    e.clock = &clock;
    // The hook captures this fixture, so TearDown must put the previous one back before the
    // fixture goes away.
    previousHook = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return IDOK;
    });
    window = std::make_unique<QMainWindow>();
    // The window owns the view as its central widget, so this pointer dangles once TearDown resets
    // the window.
    view = new CDrawView(doc, window.get());
    window->setCentralWidget(view);
    window->resize(900, 700);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    view->OnInitialUpdate();
    view->OnActivateView(true);
  }
  void TearDown() override {
    window.reset();
    Editor().SelectionList.clear();
    Editor().clock = &platform::SystemClock();
    platform::SetMessageBoxHook(previousHook);
  }

  // Shows the zoom step with the page's top-left corner at the scroll origin.
  void SetZoom(int step) {
    Editor().ZoomStep = step;
    // Step and units per inch must change together, before the view is updated from them.
    Editor().UnitsPerInch = UnitsPerInchOfStep(step, 96);
    view->ScrollToPosition({0, 0});
    view->OnInitialUpdate();
  }

  CDrawRect& AddRect(DocRect r, CDrawRect::Shape shape = CDrawRect::kRectangle) {
    auto object = std::make_unique<CDrawRect>(r, shape);
    // objectType has to agree with the shape: 3 for a line, 2 for an ellipse, 1 otherwise.
    object->objectType = shape == CDrawRect::kLine ? 3 : shape == CDrawRect::kEllipse ? 2 : 1;
    return static_cast<CDrawRect&>(doc.AddObject(std::move(object)));
  }

  QWidget* Viewport() { return view->viewport(); }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // Follows Qt's convention: the held set describes the state after the event, so a release
    // reports none and a move reports what an earlier press left in heldButtons.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? heldButtons
                                                                     : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(Viewport()->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, keys);
    QApplication::sendEvent(Viewport(), &event);
    if (type == QEvent::MouseButtonPress) heldButtons = button;
    if (type == QEvent::MouseButtonRelease) heldButtons = Qt::NoButton;
  }
  void Press(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, keys);
  }
  void Move(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, at, Qt::NoButton, keys);
  }
  void Release(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, keys);
  }
  // One move straight to the end point, with no positions in between.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Press(from, keys);
    Move(to, keys);
    Release(to, keys);
  }
  void Key(int key, int repeat = 1, QEvent::Type type = QEvent::KeyPress) {
    // The repeat count travels inside a single event, so 5 sends one key event with a count of 5.
    QKeyEvent event(type, key, Qt::NoModifier, QString(), false, static_cast<quint16>(repeat));
    QApplication::sendEvent(view, &event);
  }
  void RightClick(QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Viewport()->mapToGlobal(at));
    QApplication::sendEvent(Viewport(), &event);
  }

  platform::ManualClock clock;
  CDrawDoc doc;
  std::unique_ptr<QMainWindow> window;
  CDrawView* view = nullptr;
  Qt::MouseButtons heldButtons = Qt::NoButton;
  platform::MessageBoxHook previousHook;
  std::vector<std::u16string> messages;  // the message boxes shown, each answered OK
};

}  // namespace leafwright::testing
