#pragma once

// The threads of a listener's connections, one each: started, counted while they run, and joined
// once they have ended or when the listener stops.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace devicesim {

class ConnectionThreads {
 public:
  ~ConnectionThreads() { JoinAll(); }

  // Joins the connections that have ended; the number still running.
  std::size_t Reap() {
    std::lock_guard lock(mutex_);
    threads_.remove_if([](Thread& each) {
      if (!*each.done) return false;
      each.thread.join();
      return true;
    });
    return threads_.size();
  }

  void Start(std::function<void()> serve) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    threads_.push_back({std::thread([serve = std::move(serve), done] {
                          serve();
                          *done = true;
                        }),
                        done});
  }

  // Waits for every connection to end (the caller has told them to).
  void JoinAll() {
    std::lock_guard lock(mutex_);
    for (auto& each : threads_) each.thread.join();
    threads_.clear();
  }

 private:
  struct Thread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::list<Thread> threads_;
};

}  // namespace devicesim
