/*
 * Starts a program through the platform's process runner and follows it until it ends, its named
 * event is set or the time limit passes. The calls go Open, SetNotification, Run; the wait then
 * runs in the caller or on a worker thread that reports the end. Exchanging the atomic state lets
 * only one caller report a change. Closing joins the worker first.
 */
#include "rollout/execution.h"

#include <chrono>
#include <map>

#include "platform/command_line.h"
#include "platform/text.h"

namespace qel {
namespace {

// The polling step, and so about how late a set event or a passed limit is noticed.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
constexpr int kWaitTimeout = 258;  // WAIT_TIMEOUT
constexpr int kWaitEvent = 1;      // the second handle of the wait

}  // namespace

// Callers using the same name share one event. The map holds weak pointers, so an event lives only
// as long as its holders.
std::shared_ptr<NamedEvent> NamedEvent::Open(const std::u16string& name) {
  static std::mutex lock;
  static std::map<std::u16string, std::weak_ptr<NamedEvent>> events;
  std::lock_guard guard(lock);
  std::shared_ptr<NamedEvent> event = events[name].lock();
  if (!event) {
    event = std::make_shared<NamedEvent>();
    events[name] = event;
  }
  return event;
}

void NamedEvent::Set() { set_ = true; }
void NamedEvent::Reset() { set_ = false; }

execution::~execution() { Reset(); }

void execution::JoinWorker() {
  if (worker_.joinable()) {
    // The end notification runs on the worker and may close this object; a thread cannot join
    // itself, so it is detached.
    if (worker_.get_id() == std::this_thread::get_id())
      worker_.detach();
    else
      worker_.join();
  }
}

void execution::Reset() {
  // A worker still waiting is not left behind on a runner that is reset.
  JoinWorker();
  launch_ = {};
  event_.reset();
  program_.clear();
  notify_ = nullptr;
  context_ = nullptr;
  state_ = kClosed;
}

HRESULT execution::Open(const std::u16string& program) {
  if (state_ == kRunning) return E_FAIL;
  Reset();
  if (program.empty()) return E_INVALIDARG;
  event_ = NamedEvent::Open(kExecutionEventName);
  if (!event_) return E_HANDLE;
  program_ = program;
  state_ = kReady;
  return S_OK;
}

// A program still running on the worker thread is waited for first.
void execution::Close() { Reset(); }

// Call this after Open, whose Reset drops the callback. Without a context nothing is called.
void execution::SetNotification(Notification notify, void* context) {
  notify_ = notify;
  context_ = context;
}

bool execution::Run(const std::u16string& parameters) {
  if (state_ != kReady) return false;
  JoinWorker();
  launch_ = {};
  launch_.kind = platform::LaunchRequest::Kind::Start;
  launch_.program = platform::WideToUtf8(program_);
  for (const std::u16string& argument : platform::SplitArguments(parameters))
    launch_.arguments.push_back(platform::WideToUtf8(argument));
  platform::Process process = platform::CurrentRunner().Run(launch_);
  // The state is still ready, so Run may be tried again.
  if (!process) return false;
  {
    std::lock_guard guard(processLock_);
    process_ = std::move(process);
  }
  if (state_.exchange(kRunning) != kRunning && notify_ && context_) notify_(context_, true);
  if (waitInLine_) {
    Wait();
    state_ = kClosed;
    return true;
  }
  try {
    worker_ = std::thread([this] {
      Wait();
      Ended();
    });
  } catch (const std::system_error&) {
    state_ = kReady;
    return false;
  }
  return true;
}

void execution::Ended() {
  if (state_.exchange(kClosed) != kClosed && notify_ && context_) notify_(context_, false);
}

// Gives 0 when the program ended, 1 for the event, 258 for the limit and -1 with nothing to wait
// for.
int execution::Wait() {
  std::lock_guard guard(processLock_);
  if (!process_ && !event_) return -1;
  const auto start = std::chrono::steady_clock::now();
  int result = 0;
  for (;;) {
    if (process_ && process_.WaitFor(kWaitSlice)) break;
    if (event_ && event_->IsSet()) {
      result = kWaitEvent;
      break;
    }
    if (!process_) std::this_thread::sleep_for(kWaitSlice);
    if (timeout_ != kInfinite && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeout_)) {
      result = kWaitTimeout;
      break;
    }
  }
  if (process_) {
    // Without an exit code the previous one is kept.
    if (const std::optional<int> code = process_.ExitCode()) exitCode_ = static_cast<DWORD>(*code);
    process_ = platform::Process();
  }
  return result;
}

}  // namespace qel
