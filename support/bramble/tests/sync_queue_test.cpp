/*
 * Checks order, capacity and wake-ups of a bounded queue shared between threads. A plain push or
 * pop waits, while try_push and a timed pop give up with false. Disabling the queue makes all of
 * them throw until it is enabled again. The short sleeps only give other threads time to start
 * waiting; no result depends on their length.
 */
#include "bramble/thread/sync_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Queue = bramble::sync_queue<int>;

// Waits (briefly, in steps) until `condition` holds; false if it never does.
template <class F>
bool Eventually(F condition) {
  // Allows at least 5 seconds in all, so a slow machine does not fail the test.
  for (int i = 0; i < 5000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return condition();
}

TEST(SyncQueue, FirstInFirstOut) {
  Queue queue(3);
  queue.push(1);
  queue.push(2);
  EXPECT_TRUE(queue.try_push(3));
  int item = 0;
  for (int expected : {1, 2, 3}) {
    queue.pop(item);
    EXPECT_EQ(item, expected);
  }
}

TEST(SyncQueue, TryPushOnAFullQueueKeepsTheFirstItem) {
  Queue queue(1);
  EXPECT_TRUE(queue.try_push(1));
  EXPECT_FALSE(queue.try_push(2));
  int item = 0;
  EXPECT_TRUE(queue.pop(item, 0ms));
  EXPECT_EQ(item, 1);
  EXPECT_FALSE(queue.pop(item, 0ms));
}

TEST(SyncQueue, TimedPopRunsOutOrTakesWhatArrives) {
  Queue queue(4);
  int item = 0;
  EXPECT_FALSE(queue.pop(item, 20ms));

  std::thread producer([&] {
    std::this_thread::sleep_for(5ms);
    queue.push(42);
  });
  EXPECT_TRUE(queue.pop(item, 60s));
  EXPECT_EQ(item, 42);
  producer.join();
}

TEST(SyncQueue, PushWaitsForRoom) {
  Queue queue(1);
  queue.push(1);
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    queue.push(2);
    pushed = true;
  });
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(pushed);
  int item = 0;
  queue.pop(item);
  // The flag is set after push returns, which may be a little later than the pop, so it is polled.
  EXPECT_TRUE(Eventually([&] { return pushed.load(); }));
  queue.pop(item);
  EXPECT_EQ(item, 2);
  producer.join();
}

TEST(SyncQueue, DisableWakesEveryWaiterAndBlocksUntilEnabled) {
  // Two queues are needed: pop waits on an empty one, push on a full one.
  Queue empty(1);
  Queue full(1);
  full.push(0);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&] {
      int item;
      EXPECT_THROW(empty.pop(item), bramble::sync_queue_disabled);
      ++woken;
    });
    waiters.emplace_back([&] {
      int item;
      EXPECT_THROW(empty.pop(item, 60s), bramble::sync_queue_disabled);
      ++woken;
    });
    waiters.emplace_back([&] {
      EXPECT_THROW(full.push(1), bramble::sync_queue_disabled);
      ++woken;
    });
  }
  // A thread that comes too late to be woken still gets the exception, since the queues stay
  // disabled.
  std::this_thread::sleep_for(10ms);
  empty.disable();
  full.disable();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 6);

  // Items stay in a disabled queue but cannot be taken until it is enabled.
  int item = -1;
  EXPECT_THROW(full.pop(item), bramble::sync_queue_disabled);
  EXPECT_THROW(full.pop(item, 0ms), bramble::sync_queue_disabled);
  EXPECT_THROW(full.try_push(1), bramble::sync_queue_disabled);
  full.enable();
  full.pop(item);
  EXPECT_EQ(item, 0);
}

TEST(SyncQueue, InterruptionEndsAWaitingPop) {
  Queue queue(1);
  std::atomic<bool> interrupted{false};
  // A boost::thread is needed because std::thread has no interrupt().
  boost::thread waiter([&] {
    try {
      int item;
      queue.pop(item);
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  // May come before the pop is reached; the request then stays pending until the thread gets to an
  // interruption point.
  waiter.interrupt();
  waiter.join();
  EXPECT_TRUE(interrupted);
}

TEST(SyncQueue, ManyProducersAndConsumersLoseNothing) {
  Queue queue(8);
  constexpr int kPerProducer = 5000;
  std::atomic<long long> sum{0};
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < 4; ++p)
    threads.emplace_back([&, p] {
      // Producer p pushes p * 5000 + 1 to (p + 1) * 5000, so together they push 1 to 20000 once
      // each.
      for (int i = 1; i <= kPerProducer; ++i) queue.push(p * kPerProducer + i);
    });
  for (int c = 0; c < 3; ++c)
    threads.emplace_back([&] {
      int item;
      // Claims an item before popping it. Just 20000 claims succeed, so no consumer waits for an
      // item that never comes.
      while (taken.fetch_add(1) < 4 * kPerProducer) {
        queue.pop(item);
        sum += item;
      }
    });
  for (auto& thread : threads) thread.join();
  const long long n = 4LL * kPerProducer;
  // 20000 * 20001 / 2 = 200010000; an item taken twice in place of another would change the sum.
  EXPECT_EQ(sum, n * (n + 1) / 2);
}

}  // namespace
