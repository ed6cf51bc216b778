#pragma once

// An object that owns one worker thread and runs its own run() on it.
//
// start() runs on_start() and then starts the thread; request_stop() interrupts it and runs
// on_stop(); stop() does both and waits for the thread. An exception that ends run() is kept and
// can be rethrown with its own type by rethrow() on the controlling thread; the interruption
// signal (boost::thread_interrupted) is kept as boost::unknown_exception. A run() that returns
// by itself leaves the actor running until stop().
//
// The destructor neither stops nor joins: every concrete actor calls stop() in its own destructor,
// while its run() is still valid.
#include <functional>
#include <mutex>

#include <boost/exception_ptr.hpp>
#include <boost/thread/exceptions.hpp>

#include "bramble/thread/inf_actor.h"

namespace bramble {

template <class ThreadPolicy>
class actor : public inf_actor {
 public:
  int exit_code() const override {
    std::lock_guard state(state_lock_);
    return exit_code_;
  }

  bool is_running() const override {
    std::lock_guard state(state_lock_);
    return running_ || ThreadPolicy::holds_thread(thread_);
  }

  void start() override {
    std::lock_guard control(control_lock_);
    if (is_running()) return;
    std::function<void()> proxy = [this] { thread_proxy(); };
    {
      std::lock_guard state(state_lock_);
      exception_ = boost::exception_ptr();
      running_ = true;
      stop_requested_ = false;
    }
    on_start();
    ThreadPolicy::start(thread_, std::move(proxy));
  }

  void request_stop() override {
    std::lock_guard control(control_lock_);
    {
      std::lock_guard state(state_lock_);
      if (stop_requested_) return;
    }
    ThreadPolicy::interrupt(thread_);
    {
      std::lock_guard state(state_lock_);
      stop_requested_ = true;
    }
    on_stop();
  }

  void stop() override {
    std::lock_guard control(control_lock_);
    if (!is_running()) return;
    request_stop();
    ThreadPolicy::join(thread_);
    std::lock_guard state(state_lock_);
    running_ = false;
  }

  void rethrow() const override {
    boost::exception_ptr stored;
    {
      std::lock_guard state(state_lock_);
      stored = exception_;
    }
    if (stored) boost::rethrow_exception(stored);
  }

 protected:
  // Run on the controlling thread inside start() and request_stop(); they must not wait for the
  // actor's thread.
  virtual void on_start() {}
  virtual void on_stop() {}
  // The work, on the actor's thread.
  virtual int run() = 0;

 private:
  void thread_proxy() {
    try {
      const int code = run();
      std::lock_guard state(state_lock_);
      exit_code_ = code;
    } catch (const boost::thread_interrupted&) {
      // The thread library's interruption signal is no exception class a controller handles: it
      // is kept as an unknown exception (a std::exception).
      store(boost::copy_exception(boost::unknown_exception()));
    } catch (...) {
      try {
        store(boost::current_exception());
      } catch (...) {
      }
    }
  }

  void store(boost::exception_ptr captured) {
    std::lock_guard state(state_lock_);
    exception_ = std::move(captured);
  }

  typename ThreadPolicy::holder thread_;
  bool running_ = false;
  bool stop_requested_ = true;
  int exit_code_ = 0;
  boost::exception_ptr exception_;
  mutable std::recursive_mutex state_lock_;
  std::recursive_mutex control_lock_;
};

}  // namespace bramble
