/*
 * Drives modal dialogs from timers, since the test's own code is blocked while a dialog runs its
 * loop. A watcher therefore has to be set up before the call that opens the dialog. OnModal acts
 * once, while MessageRecorder keeps polling until it is destroyed.
 */
#include "gui_testing/gui_testing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform_testing/qt_application.h"

namespace gui_testing {
namespace {

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

}  // namespace

void OnModal(const QString& name, std::function<void(QWidget*)> action) {
  // Owned by the application, so a watcher whose dialog never came is freed with it.
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (!name.isEmpty() && modal->objectName() != name)) return;
    // Stopped before the action, which may run an event loop of its own in which this timer would
    // fire again. Deletion is deferred because the timer is still emitting its signal.
    timer->stop();
    timer->deleteLater();
    action(modal);
  });
  timer->start();
}

void ChooseSearchedDevice(int row, QString* shownAddress) {
  OnModal("CFindhawkDlg", [row, shownAddress](QWidget* dialog) {
    if (shownAddress) *shownAddress = Child<QLineEdit>(dialog, "6012")->text();
    auto* list = Child<QTreeWidget>(dialog, "6014");
    // Rows count from 0, so row 2 needs at least three devices.
    if (list->topLevelItemCount() <= row) {
      dialog->close();
      return;
    }
    list->topLevelItem(row)->setSelected(true);
    Child<QPushButton>(dialog, "IDOK")->click();
  });
}

MessageRecorder::MessageRecorder() : timer_(std::make_unique<QTimer>()) {
  timer_->setInterval(10);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    messages_.push_back({box->windowTitle(), box->text(), box->icon()});
    // Ends the box's modal loop, so that the call waiting on it goes on.
    box->done(QMessageBox::Ok);
  });
  timer_->start();
}

MessageRecorder::~MessageRecorder() = default;

}  // namespace gui_testing
