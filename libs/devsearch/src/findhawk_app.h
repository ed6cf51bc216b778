#pragma once

// CFindhawkDLLApp: the library's state in one process: where Findhawk.ini is, the search
// settings held in memory, and the search itself.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "findhawk_settings.h"
#include "mfp_profile.h"
#include "platform/clock.h"

class QWidget;

class CFindhawkDLLApp {
 public:
  // `modulePath` is the library's own file: the search agent is taken from its folder.
  explicit CFindhawkDLLApp(std::filesystem::path modulePath, platform::Clock& clock = platform::SystemClock());
  ~CFindhawkDLLApp();
  CFindhawkDLLApp(const CFindhawkDLLApp&) = delete;
  CFindhawkDLLApp& operator=(const CFindhawkDLLApp&) = delete;

  // Each use: working folder, file, lock and settings, read again only when the file is not the
  // one read before (the platform root moved). Throws when it fails.
  void Initialize();

  CMfpProfile& Profile() { return *profile_; }
  FindhawkSettings& Settings() { return settings_; }
  WORD DefaultSendPort() const { return defaultSendPort_; }
  platform::Clock& Clock() { return clock_; }

  // Runs the agent and waits for it (see search_agent.h).
  int RunSearchAgent(WORD sendPort, int receiveTimeout);
  // A search under the progress dialog when `parent` is given and a GUI thread exists, else
  // without any window.
  int Search(QWidget* parent, WORD sendPort, int receiveTimeout);

 private:
  const std::filesystem::path modulePath_;
  platform::Clock& clock_;
  std::mutex initMutex_;
  std::unique_ptr<CMfpProfile> profile_;
  FindhawkSettings settings_;
  WORD defaultSendPort_ = 0;
};
