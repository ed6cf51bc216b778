#pragma once

// The record of the installing page's worker: its state, the page's callback that every state
// change runs on the worker's thread, the thread itself, and what the worker installs with. The
// state and the current module are read by both threads and are atomic; the thread handle is
// only touched by the page's thread.
#include <atomic>
#include <functional>
#include <thread>

namespace rollout {

class CInstallerModuleManager;
class InstallChoices;

class InstallWorkerState {
 public:
  enum State : int { kNew = 0, kStarted = 1, kModuleRunning = 2, kModuleDone = 3, kFinished = 4 };
  using Callback = void (*)(void* owner, int state);

  InstallWorkerState() = default;
  ~InstallWorkerState() { Reset(); }
  InstallWorkerState(const InstallWorkerState&) = delete;
  InstallWorkerState& operator=(const InstallWorkerState&) = delete;

  // Stores `state` and, when owner and callback are both set, calls the callback; a state equal to
  // the stored one is not set again.
  void SetState(int state);
  int GetState() const { return state_.load(); }

  // Starts `body` on a thread of its own with state 1, unless a worker is still running; whether
  // it started.
  bool Start(std::function<void(InstallWorkerState&)> body);
  bool IsRunning() const { return active_.load(); }
  // Waits for the worker and clears the record. `serve` (optional) runs while it waits, so a worker
  // that waits for the caller's thread can finish.
  void Reset(const std::function<void()>& serve = {});

  Callback callback = nullptr;
  void* owner = nullptr;
  CInstallerModuleManager* manager = nullptr;
  InstallChoices* choices = nullptr;
  std::atomic<int> currentModule{-1};

 private:
  std::atomic<int> state_{kNew};
  std::atomic<bool> active_{false};
  std::thread worker_;
};

}  // namespace rollout
