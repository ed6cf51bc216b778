#pragma once

// Qt widgets live on the GUI thread only. Work on another thread that must show a dialog (a
// progress dialog, a popup notice, a message box) asks the GUI thread through this helper and
// waits for the answer. Without a QApplication there is no GUI thread: the call returns nothing
// and the caller goes on as with the dialog cancelled or not needed.
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/export.h"

namespace platform::gui {

// True when a QApplication (or QGuiApplication) exists in this process.
PLATFORM_API bool HasGuiThread();

// True when the calling thread is the GUI thread.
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

}  // namespace platform::gui
