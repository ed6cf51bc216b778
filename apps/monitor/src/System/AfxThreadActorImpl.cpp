#include "System/AfxThreadActorImpl.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace Watchpost {

AfxThreadActorImpl::holder::holder() = default;
AfxThreadActorImpl::holder::~holder() = default;

void AfxThreadActorImpl::Start(holder& state, std::function<void()> function) {
  if (!function) throw std::bad_function_call();
  state.function = std::make_unique<std::function<void()>>(std::move(function));
  state.done = false;
  state.thread.reset(QThread::create([&state, call = state.function.get()] {
    (*call)();
    state.done = true;
    // Wakes a join() that waits on the GUI thread.
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          application, [] {}, Qt::QueuedConnection);
  }));
  state.thread->start(QThread::NormalPriority);
  state.held = true;
}

void AfxThreadActorImpl::join(holder& state) {
  if (!state.thread) return;
  QCoreApplication* application = QCoreApplication::instance();
  if (application != nullptr && QThread::currentThread() == application->thread()) {
    while (!state.done)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    // An event served meanwhile may have stopped the actor again, and that stop joined the thread.
    if (!state.thread) return;
  }
  state.thread->wait();
  state.thread.reset();
  state.held = false;
}

}  // namespace Watchpost
