#include "platform/gui_thread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace platform::gui {

namespace {

// The widget application, or null in a process without one (none, or only a core or GUI one).
QApplication* WidgetApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

}  // namespace

bool HasGuiThread() { return WidgetApplication() != nullptr; }

bool OnGuiThread() {
  auto* app = WidgetApplication();
  return app != nullptr && QThread::currentThread() == app->thread();
}

bool RunOnGuiThread(const std::function<void()>& task) {
  auto* app = WidgetApplication();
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
  auto* app = WidgetApplication();
  if (app == nullptr || QCoreApplication::closingDown()) return false;
  return QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool ServeGuiWhileWaiting(std::chrono::milliseconds maxTime) {
  if (!OnGuiThread()) return false;
  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
  if (QApplication::activeModalWidget() == nullptr) flags |= QEventLoop::ExcludeUserInputEvents;
  QCoreApplication::processEvents(flags, static_cast<int>(maxTime.count()));
  return true;
}

}  // namespace platform::gui
