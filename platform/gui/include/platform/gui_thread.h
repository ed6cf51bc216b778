#pragma once

// Qt widgets live on the GUI thread only. Work on another thread that must show a dialog (a
// progress dialog, a popup notice, a message box) asks the GUI thread through this helper and
// waits for the answer. Without a QApplication there is no GUI thread: the call returns nothing
// and the caller goes on as with the dialog cancelled or not needed. A QCoreApplication or a
// QGuiApplication alone is no GUI thread here: widgets cannot live in such a process.
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/export.h"

namespace platform::gui {

// True when a QApplication exists in this process.
PLATFORM_API bool HasGuiThread();

// True when the calling thread is the GUI thread of a QApplication.
PLATFORM_API bool OnGuiThread();

// Runs `task` on the GUI thread and waits for it; runs it at once when already there. Returns
// false (task not run) when there is no GUI thread, or when the application is shutting down.
PLATFORM_API bool RunOnGuiThread(const std::function<void()>& task);

// The same for a task that answers a value.
template <typename F>
auto CallOnGuiThread(F&& task) -> std::optional<std::invoke_result_t<F>> {
  std::optional<std::invoke_result_t<F>> result;
  if (!RunOnGuiThread([&] { result.emplace(std::forward<F>(task)()); })) return std::nullopt;
  return result;
}

// Posts `task` to the GUI thread without waiting (a notice that needs no answer). False when
// there is no GUI thread.
PLATFORM_API bool PostToGuiThread(std::function<void()> task);

// For the GUI thread while it waits for something outside Qt (a network transfer): runs, for at
// most `maxTime`, what is queued for it meanwhile (tasks other threads posted, such as a progress
// dialog, its timers, painting). User input is run only while a modal dialog is up, so it reaches
// that dialog alone and never the caller's own windows. Returns false, doing nothing, on any other
// thread.
PLATFORM_API bool ServeGuiWhileWaiting(std::chrono::milliseconds maxTime);

}  // namespace platform::gui
