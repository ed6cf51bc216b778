#include "platform/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform::gui {

bool HasGuiThread() { return QCoreApplication::instance() != nullptr; }

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

bool RunOnGuiThread(const std::function<void()>& task) {
  auto* app = QCoreApplication::instance();
  if (app == nullptr || QCoreApplication::closingDown()) return false;
  if (QThread::currentThread() == app->thread()) {
    task();
    return true;
  }
  bool ran = false;
  // Blocks this thread until the GUI thread's event loop has run the task.
  const bool queued = QMetaObject::invokeMethod(
      app,
      [&] {
        task();
        ran = true;
      },
      Qt::BlockingQueuedConnection);
  return queued && ran;
}

bool PostToGuiThread(std::function<void()> task) {
  auto* app = QCoreApplication::instance();
  if (app == nullptr || QCoreApplication::closingDown()) return false;
  return QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

}  // namespace platform::gui
