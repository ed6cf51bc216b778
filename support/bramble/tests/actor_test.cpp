/*
 * Drives actors through start, stop and restart, first with a scripted run, then with workers that
 * take requests from a shared queue, and last with a group of such workers. The test thread starts
 * an actor, waits on a promise where it must know how far the run has come, and calls stop(). Only
 * then does it read the exit code and the stored exception, because stop() has joined the thread
 * by that time.
 */
#include "bramble/thread/actor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception_ptr.hpp>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bramble/exception.h"
#include "bramble/thread/actor_group.h"
#include "bramble/thread/boost_thread_actor_impl.h"
#include "bramble/thread/sync_queue.h"
#include "bramble/thread/worker.h"

namespace {

using namespace std::chrono_literals;

// An actor whose work is a function, recording its hooks and runs in order.
class ScriptedActor : public bramble::actor<bramble::boost_thread_actor_impl> {
 public:
  explicit ScriptedActor(std::function<int()> work) : work_(std::move(work)) {}
  // Stops the thread while work_, mutex_ and log_ still exist; the base destructor runs after they
  // are gone. An exception leaving a destructor would terminate the program, so it is swallowed.
  ~ScriptedActor() override {
    try {
      stop();
    } catch (...) {
    }
  }

  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

 protected:
  void on_start() override { Record("on_start"); }
  void on_stop() override { Record("on_stop"); }
  int run() override {
    Record("run");
    // The value returned becomes exit_code(); an exception passes through and is kept for
    // rethrow().
    return work_();
  }

 private:
  void Record(const char* what) {
    std::lock_guard lock(mutex_);
    log_.push_back(what);
  }
  std::function<int()> work_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

// A run that waits until the test lets it return `code`.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::promise<void> ended;
};

TEST(Actor, RunThatEndsByItselfStaysRunningUntilStop) {
  Gate gate;
  ScriptedActor actor([&] {
    gate.ended.set_value();
    return 7;
  });
  EXPECT_FALSE(actor.is_running());
  actor.start();
  gate.ended.get_future().wait();
  actor.start();  // already running: nothing happens
  // The work is over, but the actor counts as running until stop() has joined it.
  EXPECT_TRUE(actor.is_running());

  actor.stop();
  EXPECT_FALSE(actor.is_running());
  EXPECT_EQ(actor.exit_code(), 7);
  actor.stop();  // joins once
  // One entry for each hook shows that neither the second start() nor the second stop() ran
  // anything again.
  EXPECT_EQ(actor.Log(), (std::vector<std::string>{"on_start", "run", "on_stop"}));
  EXPECT_NO_THROW(actor.rethrow());
}

TEST(Actor, StopInterruptsAWaitingRun) {
  bramble::sync_queue<int> queue(1);
  ScriptedActor actor([&] {
    int item;
    // Nothing is ever pushed, so only an interruption can end this pop.
    queue.pop(item);
    return 1;
  });
  actor.start();
  actor.stop();
  EXPECT_FALSE(actor.is_running());
  // 0 is the exit code before any run has returned; the return of 1 is not reached.
  EXPECT_EQ(actor.exit_code(), 0) << "run never returned";
  // The interruption that ended run is kept as an unknown exception, which a controller that
  // handles std::exception after stop() catches.
  EXPECT_THROW(actor.rethrow(), boost::unknown_exception);
  EXPECT_THROW(actor.rethrow(), std::exception);
}

TEST(Actor, ExceptionOfRunIsRethrownWithItsTypeAfterStop) {
  int throwLine = 0;
  ScriptedActor actor([&]() -> int {
    // The throw must stay on the very next line, or the recorded line no longer matches.
    throwLine = __LINE__ + 1;
    BOOST_THROW_EXCEPTION(bramble::defective_config());
  });
  actor.start();
  actor.stop();
  try {
    actor.rethrow();
    FAIL() << "nothing stored";
  } catch (const bramble::defective_config& e) {
    EXPECT_EQ(*boost::get_error_info<boost::throw_line>(e), throwLine);
  }

  // Starting again clears the stored exception; the exit code stays until a run returns.
  actor.start();
  actor.stop();
  EXPECT_THROW(actor.rethrow(), bramble::defective_config) << "the second run threw again";
}

TEST(Actor, StopsThatFindNothingRunningDoNothing) {
  ScriptedActor actor([] { return 0; });
  actor.request_stop();
  actor.stop();
  EXPECT_TRUE(actor.Log().empty());
}

TEST(Actor, RestartKeepsTheLastExitCode) {
  std::atomic<int> runs{0};
  ScriptedActor actor([&]() -> int {
    // Only the first run returns a value, so the 3 read after the second stop() must be left from
    // it.
    if (++runs == 1) return 3;
    throw std::runtime_error("second run fails");
  });
  actor.start();
  actor.stop();
  EXPECT_EQ(actor.exit_code(), 3);
  actor.start();
  actor.stop();
  EXPECT_EQ(actor.exit_code(), 3);
  EXPECT_THROW(actor.rethrow(), std::runtime_error);
}

using Request = std::function<void()>;
using RequestQueue = bramble::sync_queue<Request>;

TEST(Worker, CallsRequestsInOrderAndEndsCleanlyOnADisabledQueue) {
  auto queue = std::make_shared<RequestQueue>(16);
  bramble::worker<RequestQueue> worker(queue);
  // Needs no lock: the worker's thread alone writes it, and the test reads it after stop().
  std::vector<int> done;
  std::promise<void> third;
  worker.start();
  queue->push([&] { done.push_back(1); });
  queue->push([&] { done.push_back(2); });
  queue->push([&] {
    done.push_back(3);
    third.set_value();
  });
  // Waits for the last request before disabling, since a disabled queue no longer hands out what
  // it holds.
  third.get_future().wait();
  queue->disable();
  worker.stop();
  EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(worker.exit_code(), 0);
  EXPECT_NO_THROW(worker.rethrow());
}

TEST(Worker, ARequestThatThrowsEndsTheWorkerWithItsException) {
  auto queue = std::make_shared<RequestQueue>(4);
  bramble::worker<RequestQueue> worker(queue);
  std::promise<void> reached;
  queue->push([&] {
    reached.set_value();
    BOOST_THROW_EXCEPTION(bramble::communication_failure());
  });
  queue->push([] { ADD_FAILURE() << "the worker ended at the first failure"; });
  worker.start();
  reached.get_future().wait();
  worker.stop();
  EXPECT_THROW(worker.rethrow(), bramble::communication_failure);
  Request left;
  EXPECT_TRUE(queue->pop(left, 0ms)) << "the second request is still queued";
}

TEST(ActorGroup, ShutsDownAndRestartsWorkersOfOneQueue) {
  auto queue = std::make_shared<RequestQueue>(64);
  bramble::actor_group group;
  std::vector<std::shared_ptr<bramble::worker<RequestQueue>>> workers;
  for (int i = 0; i < 3; ++i) {
    workers.push_back(std::make_shared<bramble::worker<RequestQueue>>(queue));
    group.add(workers.back());
  }
  std::atomic<int> calls{0};
  std::promise<void> all_done;
  auto count = [&] {
    // Three workers count at once, but just one call sees 30, so the promise is set once; setting
    // it twice would throw.
    if (++calls == 30) all_done.set_value();
  };
  group.start_all();
  for (int i = 0; i < 30; ++i) queue->push(count);
  all_done.get_future().wait();

  auto shutdown = [&] {
    // Stops are requested first, then the queue is disabled to wake workers waiting in it, and
    // stop_all() comes last, after which none is running.
    group.request_stop_all();
    queue->disable();
    group.stop_all();
  };
  shutdown();
  for (const auto& worker : workers) {
    EXPECT_FALSE(worker->is_running());
    EXPECT_EQ(worker->exit_code(), 0);
    EXPECT_NO_THROW(worker->rethrow());
  }

  // The queue stays disabled until this call; without it the restarted workers and the push below
  // would meet sync_queue_disabled.
  queue->enable();
  group.start_all();
  std::promise<void> again;
  queue->push([&] { again.set_value(); });
  again.get_future().wait();
  for (const auto& worker : workers) EXPECT_TRUE(worker->is_running());
  shutdown();
  EXPECT_EQ(calls, 30);
}

}  // namespace
