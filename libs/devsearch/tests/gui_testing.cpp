/*
 * Lets a test act on a dialog while its exec() blocks. Both helpers poll with a 10 ms timer that
 * fires inside the dialog's own event loop: one runs an action on the awaited dialog once, the
 * other records and closes message boxes for as long as it lives. They need the QApplication that
 * the environment below makes before the first test.
 */
#include "gui_testing.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace gui_testing {
namespace {

// The test program's QApplication, made before the first test.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "tavfhawk_gui_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

void OnModal(const QString& name, std::function<void(QWidget*)> action) {
  // Owned by the application, so a watcher whose dialog never came is freed with it.
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (!name.isEmpty() && modal->objectName() != name)) return;
    // Stopped before the action, which may run an event loop and would otherwise be entered again.
    // Deletion is deferred because this lambda belongs to the timer's connection.
    timer->stop();
    timer->deleteLater();
    action(modal);
  });
  timer->start();
}

MessageRecorder::MessageRecorder() : timer_(std::make_unique<QTimer>()) {
  timer_->setInterval(10);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    messages_.push_back({box->windowTitle(), box->text(), box->icon()});
    box->done(QMessageBox::Ok);
  });
  timer_->start();
}

MessageRecorder::~MessageRecorder() = default;

}  // namespace gui_testing
