#pragma once

// An actor that drains a queue of callable requests: it pops each request and calls it, until the
// queue is disabled or its thread is interrupted (both end run with 0). Any other exception from a
// request ends run and is kept for rethrow().
#include <memory>

#include <boost/thread/thread.hpp>

#include "bramble/exception.h"
#include "bramble/thread/actor.h"
#include "bramble/thread/boost_thread_actor_impl.h"

namespace bramble {

template <class Queue>
class worker : public actor<boost_thread_actor_impl> {
 public:
  explicit worker(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}

  ~worker() override {
    try {
      stop();
    } catch (...) {
    }
  }

 protected:
  int run() override {
    for (;;) {
      typename Queue::value_type request;
      try {
        queue_->pop(request);
        boost::this_thread::interruption_point();
      } catch (const sync_queue_disabled&) {
        return 0;
      } catch (const boost::thread_interrupted&) {
        return 0;
      }
      request();
    }
  }

 private:
  std::shared_ptr<Queue> queue_;
};

}  // namespace bramble
