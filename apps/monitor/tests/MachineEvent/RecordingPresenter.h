#pragma once

// The notice stand-in of the tests: records which events were shown, in order, and answers each
// with the next scripted answer, or keeps it "on screen" until Close.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "MachineEvent/PopupEventManager.h"

namespace Watchpost::MachineEvent::testing {

// Answers each notice with the next scripted answer; with none left it keeps the notice "on screen"
// until Close.
class RecordingPresenter : public NoticePresenter {
 public:
  NoticeResult Show(const Event& notice, MonitoredEntry::EntryManager&, const ID&, const ID& eventID) override {
    std::unique_lock lock(mutex_);
    shown_.push_back(eventID.GetValue());
    EXPECT_EQ(notice.event.GetID(), eventID);
    changed_.notify_all();
    changed_.wait(lock, [&] { return closed_ || !answers_.empty(); });
    if (answers_.empty()) return {};
    const NoticeResult answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void Close() override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  void Answer(NoticeResult answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
    changed_.notify_all();
  }
  std::vector<int> WaitForShown(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_.size() >= n; });
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<NoticeResult> answers_;
  std::vector<int> shown_;
  bool closed_ = false;
};

}  // namespace Watchpost::MachineEvent::testing
