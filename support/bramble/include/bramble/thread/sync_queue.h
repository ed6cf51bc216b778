#pragma once

// A bounded blocking queue between threads: first in, first out, with a capacity fixed at
// construction. Disabling it wakes every waiter, and every operation of a disabled queue throws
// bramble::sync_queue_disabled, even while items remain, until it is enabled again. The waits are
// boost's interruptible waits, so interrupting an actor's thread ends a waiting push or pop with
// boost::thread_interrupted.
#include <chrono>
#include <cstddef>
#include <deque>
#include <utility>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "bramble/exception.h"

namespace bramble {

template <class T>
class sync_queue {
 public:
  using value_type = T;

  explicit sync_queue(std::size_t capacity) : capacity_(capacity) {}
  sync_queue(const sync_queue&) = delete;
  sync_queue& operator=(const sync_queue&) = delete;

  // Waits for room, then adds `item` as the newest.
  void push(T item) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    const auto room = [this] { return !enabled_ || items_.size() < capacity_; };
    if (!room()) {
      const counted waiting(waiting_pushers_);
      not_full_.wait(lock, room);
    }
    if (!enabled_) BOOST_THROW_EXCEPTION(sync_queue_disabled());
    add(std::move(item), lock);
  }

  // Adds `item` when there is room; false (and nothing added) when the queue is full.
  bool try_push(T item) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    if (!enabled_) BOOST_THROW_EXCEPTION(sync_queue_disabled());
    if (items_.size() >= capacity_) return false;
    add(std::move(item), lock);
    return true;
  }

  // Waits for an item and moves the oldest out.
  void pop(T& item) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    const auto item_or_disabled = [this] { return !enabled_ || !items_.empty(); };
    if (!item_or_disabled()) {
      const counted waiting(waiting_poppers_);
      not_empty_.wait(lock, item_or_disabled);
    }
    take(item);
  }

  // As pop(item), waiting at most `timeout`; false when it ran out with the queue still empty.
  bool pop(T& item, std::chrono::milliseconds timeout) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    const auto item_or_disabled = [this] { return !enabled_ || !items_.empty(); };
    if (!item_or_disabled()) {
      const counted waiting(waiting_poppers_);
      if (!not_empty_.wait_for(lock, boost::chrono::milliseconds(timeout.count()), item_or_disabled)) return false;
    }
    take(item);
    return true;
  }

  void disable() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    enabled_ = false;
    not_full_.notify_all();
    not_empty_.notify_all();
  }

  void enable() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    enabled_ = true;
  }

  std::size_t capacity() const { return capacity_; }

 private:
  // Every change wakes all who wait for it; the counts of waiters only spare the wake when
  // nobody waits. A waiter counts itself for as long as it waits, also when interrupted. A new item
  // wakes its poppers after the lock is let go: a popper woken while it is held (at once, on a busy
  // core) would only block on it again. A taken item wakes the pushers under the lock: woken after
  // it, every pusher of a full queue raced the popper for the lock and slowed the queue down.
  struct counted {
    explicit counted(std::size_t& count) : count_(++count) {}
    ~counted() { --count_; }
    counted(const counted&) = delete;
    counted& operator=(const counted&) = delete;
    std::size_t& count_;
  };

  void add(T&& item, boost::unique_lock<boost::mutex>& lock) {
    items_.push_back(std::move(item));
    const bool wake = waiting_poppers_ != 0;
    lock.unlock();
    if (wake) not_empty_.notify_all();
  }

  void take(T& item) {
    if (!enabled_) BOOST_THROW_EXCEPTION(sync_queue_disabled());
    item = std::move(items_.front());
    items_.pop_front();
    if (waiting_pushers_ != 0) not_full_.notify_all();
  }

  boost::mutex mutex_;
  boost::condition_variable not_full_;
  boost::condition_variable not_empty_;
  std::deque<T> items_;
  const std::size_t capacity_;
  bool enabled_ = true;
  std::size_t waiting_pushers_ = 0;
  std::size_t waiting_poppers_ = 0;
};

}  // namespace bramble
