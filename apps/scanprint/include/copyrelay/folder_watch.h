#pragma once

// The watch thread of one slot: it waits for files written or moved into the slot's folder (not
// its sub-folders), for a restart (the folder changed) and for its stop, and asks for a folder
// pass on every change and every `AutoCheck` interval of the clock without one. It only asks;
// passes run on the GUI thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/types.h"

namespace copyrelay {

class FolderWatch {
 public:
  // Starts the thread on `folder`; `requestPass` is called from it.
  FolderWatch(std::string folder, std::chrono::milliseconds autoCheck, std::function<void()> requestPass,
              platform::Clock& clock = platform::SystemClock());
  // Stops the thread and waits for it.
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // The thread's id (as the slot keeps it); 0 before it ran.
  DWORD ThreadId() const;
  const std::string& Folder() const;
  // Watches `folder` from now on (the restart event).
  void Restart(const std::string& folder);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace copyrelay
