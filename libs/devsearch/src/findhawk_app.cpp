/*
 * Keeps the profile and settings in step with the current location of Findhawk.ini and runs
 * searches against it. Initialize has to succeed before a search, because RunSearchAgent takes the
 * file path from the profile. Search either goes through the progress dialog, which is given this
 * object, or runs the agent directly.
 */
#include "findhawk_app.h"

#include "platform/gui_thread.h"
#include "platform/text.h"
#include "search_agent.h"
#include "search_dlg.h"
#include "tavfhawk/findhawk_file.h"
#include "working_folder.h"

namespace fs = std::filesystem;

CFindhawkDLLApp::CFindhawkDLLApp(fs::path modulePath, platform::Clock& clock)
    : modulePath_(std::move(modulePath)), clock_(clock) {}

CFindhawkDLLApp::~CFindhawkDLLApp() = default;

void CFindhawkDLLApp::Initialize() {
  std::lock_guard lock(initMutex_);
  // The file follows the platform root, which a process may point elsewhere between two calls.
  const fs::path file = FindhawkWorkingFolder() / platform::WideToUtf8(findhawk::kFileName);
  if (profile_ && profile_->FilePath() == file) return;
  // Built in a local and stored last: if loading throws, profile_ still names the old file and the
  // next call tries again.
  auto profile = std::make_unique<CMfpProfile>(file);
  settings_ = profile->LoadSettings();
  defaultSendPort_ = findhawk::kDefaultPort;
  profile_ = std::move(profile);
}

int CFindhawkDLLApp::RunSearchAgent(WORD sendPort, int receiveTimeout) {
  return ::RunSearchAgent(modulePath_, profile_->FilePath(), sendPort, receiveTimeout, clock_);
}

int CFindhawkDLLApp::Search(QWidget* parent, WORD sendPort, int receiveTimeout) {
  if (parent && platform::gui::HasGuiThread()) {
    const std::optional<int> result = platform::gui::CallOnGuiThread([&] {
      CSearchDlg dialog(*this, parent);
      dialog.SetSearchPort(sendPort);
      dialog.SetTimeout(receiveTimeout);
      dialog.exec();
      return dialog.Result();
    });
    // No value means the dialog could not be run, so the search goes on without a window.
    if (result) return *result;
  }
  return RunSearchAgent(sendPort, receiveTimeout);
}
