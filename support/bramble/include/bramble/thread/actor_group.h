#pragma once

// Actors started and stopped together, in the order they were added. The usual shutdown of a
// queue and its workers: request_stop_all (interrupts them), disable the queue (wakes every
// waiter), stop_all (joins them).
#include <memory>
#include <mutex>
#include <vector>

#include "bramble/thread/inf_actor.h"

namespace bramble {

class actor_group {
 public:
  actor_group() = default;
  actor_group(const actor_group&) = delete;
  actor_group& operator=(const actor_group&) = delete;

  ~actor_group() {
    try {
      stop_all();
    } catch (...) {
    }
  }

  void add(std::shared_ptr<inf_actor> actor) {
    std::lock_guard lock(mutex_);
    actors_.push_back(std::move(actor));
  }

  void start_all() { for_each(&inf_actor::start); }
  void request_stop_all() { for_each(&inf_actor::request_stop); }
  void stop_all() { for_each(&inf_actor::stop); }

 private:
  void for_each(void (inf_actor::*operation)()) {
    std::lock_guard lock(mutex_);
    for (const auto& actor : actors_) (actor.get()->*operation)();
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<inf_actor>> actors_;
};

}  // namespace bramble
