#include "findhawk_app.h"

#include "platform/gui_thread.h"
#include "platform/text.h"
#include "search_agent.h"
#include "search_dlg.h"
#include "tavfhawk/findhawk_file.h"
#include "working_folder.h"

namespace fs = std::filesystem;

CFindhawkDLLApp::CFindhawkDLLApp(fs::path modulePath, platform::Clock& clock)
    : m_modulePath(std::move(modulePath)), m_clock(clock) {}

CFindhawkDLLApp::~CFindhawkDLLApp() = default;

void CFindhawkDLLApp::Initialize() {
  std::lock_guard lock(m_initMutex);
  if (m_pProfile) return;
  const fs::path file = FindhawkWorkingFolder() / platform::WideToUtf8(findhawk::kFileName);
  auto profile = std::make_unique<CMfpProfile>(file);
  m_settings = profile->LoadSettings();
  m_wDefaultSendPort = findhawk::kDefaultPort;
  m_pProfile = std::move(profile);
}

int CFindhawkDLLApp::RunSearchAgent(WORD sendPort, int receiveTimeout) {
  return ::RunSearchAgent(m_modulePath, m_pProfile->FilePath(), sendPort, receiveTimeout, m_clock);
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
    if (result) return *result;
  }
  return RunSearchAgent(sendPort, receiveTimeout);
}
