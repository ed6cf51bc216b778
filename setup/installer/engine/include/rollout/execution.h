#pragma once

// The installer's process runner: starts a program with its parameters and waits for it in line or
// on a worker thread, keeping the exit code. Every runner shares the named event "qel::execution";
// signalling it ends every wait early.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/types.h"

namespace qel {

// A manual-reset event shared by name within the process.
class NamedEvent {
 public:
  // Creates the event of `name` (not signalled) or opens the one that exists.
  static std::shared_ptr<NamedEvent> Open(const std::u16string& name);
  void Set();
  void Reset();
  bool IsSet() const { return set_.load(); }

 private:
  std::atomic<bool> set_{false};
};

inline constexpr char16_t kExecutionEventName[] = u"qel::execution";
inline constexpr DWORD kInfinite = 0xFFFFFFFF;

class execution {
 public:
  enum State : int { kNew = 0, kReady = 1, kRunning = 2, kClosed = 3 };
  // Told with `started` true when the program has started, false when it has ended.
  using Notification = void (*)(void* context, bool started);

  execution() = default;
  ~execution();
  execution(const execution&) = delete;
  execution& operator=(const execution&) = delete;

  // E_FAIL while running; E_INVALIDARG for an empty program; E_HANDLE without the event.
  HRESULT Open(const std::u16string& program);
  // Whether the program was started (and, waiting in line, has ended). The parameter text is split
  // into arguments as a command line is; no shell sees it.
  bool Run(const std::u16string& parameters = {});
  // Waits for the program or the event; 0 when the program ended, 258 on time-out, 1 when the
  // event ended it, -1 when there is nothing to wait for.
  int Wait();
  void Close();

  void SetNotification(Notification notify, void* context);
  void SetWaitInLine(bool inLine) { waitInLine_ = inLine; }
  void SetTimeout(DWORD milliseconds) { timeout_ = milliseconds; }
  int GetState() const { return state_.load(); }
  DWORD GetExitCode() const { return exitCode_.load(); }
  const std::u16string& GetProgram() const { return program_; }

 private:
  void Reset();
  void JoinWorker();
  void Ended();

  platform::LaunchRequest launch_;
  std::u16string program_;
  Notification notify_ = nullptr;
  void* context_ = nullptr;
  std::atomic<int> state_{kClosed};
  std::shared_ptr<NamedEvent> event_;
  bool waitInLine_ = false;
  DWORD timeout_ = kInfinite;
  std::atomic<DWORD> exitCode_{0};
  std::mutex processLock_;
  platform::Process process_;
  std::thread worker_;
};

}  // namespace qel
