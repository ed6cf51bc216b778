/*
 * Runs the message box functions without an application, with a hook, with real boxes and from a
 * worker thread. Since a shown box blocks its caller, a BoxWatcher is set up beforehand: its timer
 * fires inside the box's own event loop, notes how the box looks and then closes it with a click
 * or key. The test afterwards compares the returned answer and the noted details. Hook tests use
 * HookRecorder instead, which answers at once and keeps the requests.
 */
#include "platform/message_box_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "platform_testing/test_application.h"

using platform_testing::TestApplication;

namespace {

// Records every box the hook is asked and answers `answer`; takes the hook back at the end.
class HookRecorder {
 public:
  // The hook captures this, so the recorder has to stay where it is while installed. The member
  // asked is declared before previous_ and is therefore already built when the hook goes in.
  explicit HookRecorder(int answer)
      : previous_(platform::SetMessageBoxHook([this, answer](const platform::MessageBoxRequest& request) {
          asked.push_back(request);
          return answer;
        })) {}
  // Runs before the members are destroyed, so the hook is taken out while asked still exists.
  ~HookRecorder() { platform::SetMessageBoxHook(previous_); }
  std::vector<platform::MessageBoxRequest> asked;

 private:
  platform::MessageBoxHook previous_;
};

// What a shown box looked like.
struct SeenBox {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QWidget* parent = nullptr;
  bool onGuiThread = false;
  bool staysOnTop = false;
};

// Waits on the GUI thread for the next modal message box, notes it and hands it to `act`.
class BoxWatcher {
 public:
  // Create the watcher before the call that shows the box, as that call doesn't return until the
  // box is closed.
  explicit BoxWatcher(std::function<void(QMessageBox*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A watcher acts on one box only. Ticks that find no message box just wait for the next one.
      if (box == nullptr || seen.has_value()) return;
      // Copied now because the box is gone by the time MessageBoxW returns. It is also set before
      // act_ runs, so ticks during the action do nothing.
      seen = SeenBox{box->windowTitle(),
                     box->text(),
                     box->icon(),
                     box->standardButtons(),
                     box->standardButton(box->defaultButton()),
                     box->parentWidget(),
                     box->thread() == QApplication::instance()->thread(),
                     box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
      act_(box);
    });
    // A QTimer needs a running event dispatcher in its thread, so the application must exist
    // before the watcher does.
    timer_.start(5);
  }
  std::optional<SeenBox> seen;

 private:
  std::function<void(QMessageBox*)> act_;
  QTimer timer_;
};

std::function<void(QMessageBox*)> Click(QMessageBox::StandardButton button) {
  return [button](QMessageBox* box) {
    ASSERT_NE(box->button(button), nullptr);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  };
}

TEST(MessageBoxWindow, WithoutAnApplicationTheBoxGoesUnseen) {
  // With an application left over, the calls below would show real boxes and wait for a click.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  // The expected answer is Cancel where the type offers it, otherwise No, and OK for a box with
  // nothing else.
  EXPECT_EQ(MessageBoxW(nullptr, u"Saved.", u"Pagemill", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace?", u"Pagemill", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Pagemill", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Failed.", u"Pagemill", MB_RETRYCANCEL | MB_ICONERROR), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Pagemill", MB_YESNOCANCEL), IDCANCEL);
}

TEST(MessageBoxWindow, TheHookAnswersFirstWithTheRequestAsAsked) {
  TestApplication<QApplication> program;
  QWidget owner;
  HookRecorder hook(IDRETRY);
  // No box is shown: were one shown, nothing would close it.
  EXPECT_EQ(MessageBoxW(&owner, u"Paper jam.", u"Copy Relay", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
  // A box of type MB_OK has no Retry button, yet IDRETRY comes back: the hook's answer is not
  // checked against the type.
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDRETRY);
  // The A form's texts are the process's ANSI code page (UTF-8 by default).
  EXPECT_EQ(MessageBoxA(nullptr,
                        "Gr\xC3\xBC\xC3\x9F"
                        "e",
                        "Titel", MB_ICONERROR),
            IDRETRY);
  // One request for each call; the ANSI call reaches the hook once, through the wide form.
  ASSERT_EQ(hook.asked.size(), 3u);
  EXPECT_EQ(hook.asked[0].owner, static_cast<HWND>(&owner));
  EXPECT_EQ(hook.asked[0].text, u"Paper jam.");
  EXPECT_EQ(hook.asked[0].caption, u"Copy Relay");
  EXPECT_EQ(hook.asked[0].type, MB_RETRYCANCEL | MB_ICONWARNING);
  // Windows' rule for null texts: no text, the caption "Error".
  EXPECT_EQ(hook.asked[1].text, u"");
  EXPECT_EQ(hook.asked[1].caption, u"Error");
  // The byte pairs C3 BC and C3 9F each become one UTF-16 unit. The literal above is split before
  // its "e" because that letter would otherwise be read as part of the hex escape.
  EXPECT_EQ(hook.asked[2].text, u"Gr\u00FC\u00DFe");
  EXPECT_EQ(hook.asked[2].caption, u"Titel");
}

// Each type's buttons and icon, and each button's answer.
TEST(MessageBoxWindow, EachTypeShowsItsButtonsAndIconAndEachButtonAnswers) {
  TestApplication<QApplication> program;
  using B = QMessageBox;
  // In some rows the clicked button is not the default one, as with Yes as default and Cancel
  // clicked, so the answer must follow the click.
  const struct {
    UINT type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton clicked;
    int answer;
  } cases[] = {
      {MB_OK, B::Ok, B::NoIcon, B::Ok, B::Ok, IDOK},
      {MB_OK | MB_ICONINFORMATION, B::Ok, B::Information, B::Ok, B::Ok, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, B::Ok | B::Cancel, B::Warning, B::Ok, B::Ok, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, B::Ok | B::Cancel, B::Question, B::Cancel, B::Cancel, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONERROR, B::Abort | B::Retry | B::Ignore, B::Critical, B::Abort, B::Abort, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, B::Abort | B::Retry | B::Ignore, B::NoIcon, B::Ignore, B::Ignore, IDIGNORE},
      {MB_YESNOCANCEL | MB_ICONQUESTION, B::Yes | B::No | B::Cancel, B::Question, B::Yes, B::Cancel, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, B::Yes | B::No | B::Cancel, B::NoIcon, B::No, B::No, IDNO},
      {MB_YESNO | MB_ICONQUESTION, B::Yes | B::No, B::Question, B::Yes, B::Yes, IDYES},
      {MB_YESNO | MB_ICONWARNING, B::Yes | B::No, B::Warning, B::Yes, B::No, IDNO},
      {MB_RETRYCANCEL | MB_ICONERROR, B::Retry | B::Cancel, B::Critical, B::Retry, B::Retry, IDRETRY},
      {MB_RETRYCANCEL, B::Retry | B::Cancel, B::NoIcon, B::Retry, B::Cancel, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // A new watcher for each case, since one that has seen a box ignores the next.
    BoxWatcher watcher(Click(c.clicked));
    EXPECT_EQ(MessageBoxW(nullptr, u"The <b>text</b>\nof two lines.", u"The caption", c.type), c.answer);
    // Fatal, because the checks below dereference seen.
    ASSERT_TRUE(watcher.seen.has_value());
    EXPECT_EQ(watcher.seen->caption, "The caption");
    EXPECT_EQ(watcher.seen->text, "The <b>text</b>\nof two lines.");
    EXPECT_EQ(watcher.seen->buttons, c.buttons);
    EXPECT_EQ(watcher.seen->icon, c.icon);
    EXPECT_EQ(watcher.seen->defaultButton, c.defaultButton);
  }
}

TEST(MessageBoxWindow, TheBoxIsOwnedByTheWidgetTheHandleNames) {
  TestApplication<QApplication> program;
  QWidget owner;
  {
    // The inner block ends this watcher, and with it its timer, before the second box is shown.
    BoxWatcher watcher(Click(QMessageBox::Ok));
    EXPECT_EQ(MessageBoxW(&owner, u"Owned.", u"Caption", MB_OK | MB_TOPMOST), IDOK);
    ASSERT_TRUE(watcher.seen.has_value());
    EXPECT_EQ(watcher.seen->parent, &owner);
    EXPECT_TRUE(watcher.seen->staysOnTop);
  }
  // A handle that names no live widget (one since deleted) gives a box without owner.
  auto* gone = new QWidget;
  // Keeps the address past the delete. The lookup finds no live widget there, so the box gets no
  // parent.
  const HWND stale = gone;
  delete gone;
  BoxWatcher watcher(Click(QMessageBox::Ok));
  EXPECT_EQ(MessageBoxA(stale, "Unowned.", "Caption", MB_OK), IDOK);
  ASSERT_TRUE(watcher.seen.has_value());
  EXPECT_EQ(watcher.seen->parent, nullptr);
  EXPECT_EQ(watcher.seen->text, "Unowned.");
  EXPECT_FALSE(watcher.seen->staysOnTop);
}

TEST(MessageBoxWindow, EscapeClosesABoxWithCancelAsCancel) {
  TestApplication<QApplication> program;
  // No button is clicked here: Qt makes the Cancel button the one that Escape triggers.
  BoxWatcher watcher([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Caption", MB_OKCANCEL), IDCANCEL);
  ASSERT_TRUE(watcher.seen.has_value());
}

TEST(MessageBoxWindow, AWorkerAsksTheGuiThreadAndWaitsForTheAnswer) {
  TestApplication<QApplication> program;
  // Created on the main thread, so its timer fires there and not in the worker.
  BoxWatcher watcher(Click(QMessageBox::Yes));
  std::optional<int> answer;
  std::thread worker([&] {
    // Blocks the worker until the main thread's loop has run the box and the watcher has clicked
    // Yes.
    answer = MessageBoxW(nullptr, u"From a worker.", u"Caption", MB_YESNO | MB_ICONQUESTION);
    // Posted only after the answer has arrived, and queued so that the main thread's own loop runs
    // it and ends exec.
    QMetaObject::invokeMethod(
        &program.app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
  // Must come before the join: the worker waits for this loop to show its box, so joining first
  // would leave both threads waiting for each other.
  program.app.exec();
  worker.join();
  EXPECT_EQ(answer, IDYES);
  ASSERT_TRUE(watcher.seen.has_value());
  // The box belongs to the application's thread although the worker made the call.
  EXPECT_TRUE(watcher.seen->onGuiThread);
  EXPECT_EQ(watcher.seen->text, "From a worker.");
}

}  // namespace
