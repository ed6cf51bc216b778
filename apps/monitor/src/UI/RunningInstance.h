#pragma once

// How processes of the device monitor meet: the application lock "TervaneWatchpost" (the
// platform's named lock) keeps one running instance per user, and the running instance's main
// frame listens on the instance channel "TervaneWatchpostMainFrame" for three requests, one word
// each (README):
//
//   "find"      answered "found": a main frame runs;
//   "activate"  answered "activated": its open dialog comes forward, else its event log viewer
//               opens (as a double click on its tray icon);
//   "close"     answered "closed" once its close handling has saved the data and released the
//               lock (the running instance then ends).
#include <chrono>
#include <string_view>

#include "platform/clock.h"
#include "platform/single_instance.h"

namespace Watchpost {

inline constexpr const char* kApplicationLockName = "TervaneWatchpost";
inline constexpr const char* kMainFrameChannelName = "TervaneWatchpostMainFrame";

inline constexpr std::string_view kFindRequest = "find";
inline constexpr std::string_view kFoundAnswer = "found";
inline constexpr std::string_view kActivateRequest = "activate";
inline constexpr std::string_view kActivatedAnswer = "activated";
inline constexpr std::string_view kCloseRequest = "close";
inline constexpr std::string_view kClosedAnswer = "closed";

// The longest wait for a running instance's close handling (it stops its monitors and saves).
inline constexpr std::chrono::seconds kCloseAnswerWait{120};

// True when a running main frame answers on the channel.
bool FindMainFrame();
// Asks the running main frame to come forward; nothing happens when none answers.
void ActivateRunningInstance();
// Takes `lock`, asking the running main frame to close where it holds it: up to 3 attempts,
// 300 ms apart on `clock` when no main frame answered. False when the lock stayed taken.
bool CloseRunningInstance(platform::NamedLock& lock, platform::Clock& clock);

}  // namespace Watchpost
