#pragma once

// What controllers see of an actor: an object that owns one worker thread.
namespace bramble {

class inf_actor {
 public:
  inf_actor() = default;
  inf_actor(const inf_actor&) = delete;
  inf_actor& operator=(const inf_actor&) = delete;
  virtual ~inf_actor() = default;

  // The value the last run returned (0 before any returned).
  virtual int exit_code() const = 0;
  // True from start until stop has joined the thread, also after run has ended by itself.
  virtual bool is_running() const = 0;
  virtual void start() = 0;
  // Interrupts the thread and calls the on_stop hook; does not wait.
  virtual void request_stop() = 0;
  // request_stop, then waits for the thread. Never call it from the actor's own thread.
  virtual void stop() = 0;
  // Rethrows, with its own type, the exception that ended the last run, if any.
  virtual void rethrow() const = 0;
};

}  // namespace bramble
