#include "rollout_ui/install_worker_state.h"

namespace rollout {

void InstallWorkerState::SetState(int state) {
  if (state_.exchange(state) == state) return;
  if (owner != nullptr && callback != nullptr) callback(owner, state);
}

bool InstallWorkerState::Start(std::function<void(InstallWorkerState&)> body) {
  if (active_.exchange(true)) return false;
  // A worker that has ended may still be returning from its last callback.
  if (worker_.joinable()) worker_.join();
  SetState(kStarted);
  worker_ = std::thread([this, body = std::move(body)] {
    body(*this);
    currentModule = -1;
    // The last callback still counts as the worker's: it may wait for the page's thread.
    SetState(kFinished);
    active_ = false;
  });
  return true;
}

void InstallWorkerState::Reset(const std::function<void()>& serve) {
  if (worker_.joinable()) {
    while (active_.load() && serve) serve();
    worker_.join();
  }
  callback = nullptr;
  owner = nullptr;
  manager = nullptr;
  choices = nullptr;
  currentModule = -1;
  state_ = kNew;
  active_ = false;
}

}  // namespace rollout
