#pragma once

// The thread policy of the device monitor's actors that work with the user interface (the popup
// notices): the actor runs on a Qt thread, and since widgets live on the GUI thread only, its
// run() asks the GUI thread for them and may wait for the answer. So that such an actor can
// finish while the GUI thread stops it, join() on the GUI thread keeps serving the GUI thread's
// queued calls (user input excepted) until the actor's thread has ended. One of those calls may
// stop the same actor again: the inner join then ends the thread and the outer one returns.
//
// Interrupting does nothing: such a run() ends through its own queue or flag.
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace Watchpost {

struct AfxThreadActorImpl {
  struct holder {
    holder();
    ~holder();
    std::unique_ptr<std::function<void()>> function;  // the copy the thread calls
    std::unique_ptr<QThread> thread;
    std::atomic<bool> done{false};
    std::atomic<bool> held{false};
  };

  // Copies `function` to the heap (freeing an earlier copy) and starts a thread that calls it.
  // std::bad_function_call for an empty function.
  static void Start(holder& state, std::function<void()> function);

  static void start(holder& state, std::function<void()> function) { Start(state, std::move(function)); }
  static void interrupt(holder&) {}
  // Waits without limit for the thread, then forgets it.
  static void join(holder& state);
  static bool holds_thread(const holder& state) { return state.held; }
};

}  // namespace Watchpost
