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

  // First use: working folder, file, lock and settings. Does nothing once it has succeeded;
  // throws when it fails.
  void Initialize();

  CMfpProfile& Profile() { return *m_pProfile; }
  FindhawkSettings& Settings() { return m_settings; }
  WORD DefaultSendPort() const { return m_wDefaultSendPort; }
  platform::Clock& Clock() { return m_clock; }

  // Runs the agent and waits for it (see search_agent.h).
  int RunSearchAgent(WORD sendPort, int receiveTimeout);
  // A search under the progress dialog when `parent` is given and a GUI thread exists, else
  // without any window.
  int Search(QWidget* parent, WORD sendPort, int receiveTimeout);

 private:
  const std::filesystem::path m_modulePath;
  platform::Clock& m_clock;
  std::mutex m_initMutex;
  std::unique_ptr<CMfpProfile> m_pProfile;
  FindhawkSettings m_settings;
  WORD m_wDefaultSendPort = 0;
};
