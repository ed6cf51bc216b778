// Throughput of bramble::sync_queue (interruptible boost waits, wake-all) against a plain bounded
// queue of std::mutex, std::condition_variable and std::deque, with 1 and 4 producers feeding
// one consumer.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "bramble/thread/sync_queue.h"

namespace {

// Far smaller than a round, so producers that run ahead of the consumer have to wait.
constexpr std::size_t kCapacity = 256;
constexpr int kItemsPerRound = 100000;

// Both waits recheck their condition under the lock, so a spurious wake does no harm. Each push or
// pop changes the count by one, so waking one waiter is enough.
class PlainQueue {
 public:
  explicit PlainQueue(std::size_t capacity) : capacity_(capacity) {}
  void push(int item) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [this] { return items_.size() < capacity_; });
    items_.push_back(item);
    not_empty_.notify_one();
  }
  void pop(int& item) {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [this] { return !items_.empty(); });
    item = items_.front();
    items_.pop_front();
    not_full_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<int> items_;
  const std::size_t capacity_;
};

template <class Queue>
void Transfer(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  const int perProducer = kItemsPerRound / producers;
  for (auto _ : state) {
    // A fresh queue and fresh threads for each iteration; their start and end are part of the
    // time.
    Queue queue(kCapacity);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
      threads.emplace_back([&] {
        for (int i = 0; i < perProducer; ++i) queue.push(i);
      });
    long long sum = 0;
    int item = 0;
    // Pops exactly as many items as are pushed, so neither side is left waiting and the joins can
    // finish.
    for (int i = 0; i < perProducer * producers; ++i) {
      queue.pop(item);
      sum += item;
    }
    for (auto& thread : threads) thread.join();
    benchmark::DoNotOptimize(sum);
  }
  // Counts what really passed: 3 producers would move 33333 * 3 = 99999 items, not 100000.
  state.SetItemsProcessed(state.iterations() * (kItemsPerRound / producers) * producers);
}

void BM_SyncQueue(benchmark::State& state) { Transfer<bramble::sync_queue<int>>(state); }
void BM_PlainMutexDequeQueue(benchmark::State& state) { Transfer<PlainQueue>(state); }

// Wall time, because the producers' work happens on threads that the benchmark thread's CPU time
// leaves out.
BENCHMARK(BM_SyncQueue)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMutexDequeQueue)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
