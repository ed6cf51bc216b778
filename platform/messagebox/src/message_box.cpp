/*
 * Keeps one process-wide hook behind a mutex and calls a copy of it unlocked, so a hook may itself
 * install another without deadlock.
 */
#include "platform/message_box.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHook& Hook() {
  // Never freed, so it stays usable while statics are destroyed.
  static auto* hook = new MessageBoxHook();
  return *hook;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  const std::lock_guard lock(HookMutex());
  return std::exchange(Hook(), std::move(hook));
}

std::optional<int> AnswerByHook(const MessageBoxRequest& request) {
  MessageBoxHook hook;
  {
    const std::lock_guard lock(HookMutex());
    hook = Hook();
  }
  if (!hook) return std::nullopt;
  return hook(request);
}

}  // namespace platform
