/*
 * Drives NotifyIcon against a recording backend that logs its calls and lets the test click the
 * icon, then checks the tip's byte limit and the placing of a window in the screen's corner. Each
 * test that needs Qt's GUI builds its own QApplication on the stack, so it is gone before the next
 * test makes one.
 */
#include "platform/notify_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>

#include "platform/work_area.h"

namespace {

using platform::gui::NotifyIcon;
using platform::gui::RecordingTrayBackend;
using platform::gui::TrayMouse;

TEST(NotifyIconTest, TheIconIsAddedRemovedAndAddedAgainAfterTheShellRestarted) {
  int argc = 1;
  char name[] = "notify_icon_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);  // for the icons' pixmaps
  std::vector<TrayMouse> seen;
  auto backend = std::make_unique<RecordingTrayBackend>();
  // The icon takes ownership of the backend, so this reference is valid just as long as `icon`
  // lives.
  RecordingTrayBackend& shell = *backend;
  NotifyIcon icon([&](TrayMouse mouse) { seen.push_back(mouse); }, std::move(backend));
  icon.ShellRestarted();  // nothing shown yet: nothing added
  icon.SetTip("Unseen");
  EXPECT_FALSE(shell.Click(TrayMouse::LeftUp));
  ASSERT_TRUE(icon.Add(QIcon(), "Copy Relay"));
  for (TrayMouse mouse : {TrayMouse::LeftUp, TrayMouse::LeftDoubleClick, TrayMouse::RightUp})
    EXPECT_TRUE(shell.Click(mouse));
  // The pixmap's pixels are never set, because the test compares cache keys and not pictures.
  const QIcon attention(QPixmap(16, 16));
  icon.SetIcon(attention);
  icon.SetTip("Other");
  icon.ShellRestarted();
  EXPECT_EQ(shell.icon.cacheKey(), attention.cacheKey()) << "added again with the icon it had";
  EXPECT_TRUE(shell.Click(TrayMouse::RightUp));
  icon.Remove();
  icon.Remove();
  EXPECT_FALSE(shell.Click(TrayMouse::RightUp));
  // The log starts with the add: the restart and the tip before it left no call. A restart while
  // shown is a remove and an add with the latest tip, and the second Remove leaves nothing.
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{"add Copy Relay", "icon", "tip Other", "remove", "add Other", "remove"}));
  EXPECT_EQ(seen, (std::vector<TrayMouse>{TrayMouse::LeftUp, TrayMouse::LeftDoubleClick, TrayMouse::RightUp,
                                          TrayMouse::RightUp}));
}

TEST(NotifyIconTest, TipsAreCutTo127BytesAtACharactersStart) {
  EXPECT_EQ(platform::gui::TrayTip(QString(200, 'a')).size(), 127);
  // "é" is two bytes: 63 fit in 126 bytes, the 64th would make 128.
  EXPECT_EQ(platform::gui::TrayTip(QString(100, QChar(0xE9))).size(), 63);
  EXPECT_EQ(platform::gui::TrayTip("Copy Relay"), "Copy Relay");
}

}  // namespace

namespace {

TEST(WorkAreaTest, AWindowMovesToTheCornerOfTheAvailableArea) {
  int argc = 1;
  char name[] = "work_area_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.resize(300, 200);
  dialog.show();
  platform::gui::MoveToWorkAreaCorner(dialog);
  // The frame, not the client area, has to touch the corner, while the size stays 300 by 200.
  EXPECT_EQ(dialog.frameGeometry().bottomRight(), dialog.screen()->availableGeometry().bottomRight());
  EXPECT_EQ(dialog.size(), QSize(300, 200));
}

}  // namespace
