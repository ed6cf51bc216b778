#pragma once

// The usual thread policy of bramble::actor: a boost thread, stopped by interruption and join.
//
// A thread policy offers start, interrupt, join and holds_thread over its holder type. The actor
// serialises start, interrupt and join; holds_thread may be asked at any time from any thread.
#include <atomic>
#include <functional>

#include <boost/thread/thread.hpp>

namespace bramble {

struct boost_thread_actor_impl {
  struct holder {
    boost::thread thread;
    std::atomic<bool> held{false};
  };

  static void start(holder& h, std::function<void()> function) {
    h.thread = boost::thread(std::move(function));
    h.held = true;
  }
  static void interrupt(holder& h) { h.thread.interrupt(); }
  static void join(holder& h) {
    if (h.thread.joinable()) h.thread.join();
    h.held = false;
  }
  static bool holds_thread(const holder& h) { return h.held; }
};

}  // namespace bramble
