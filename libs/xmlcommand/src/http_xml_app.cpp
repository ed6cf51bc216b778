#include "http_xml_app.h"

bool CHttpXmlApp::InitInstance(const std::filesystem::path& modulePath) {
  m_bStarted = false;
  if (!modulePath.empty()) {
    std::filesystem::path logPath = modulePath;
    logPath.replace_extension(".log");
    m_log.SetPath(logPath);
  }
  m_log.Examine();
  m_log.Banner(modulePath.stem().string());
  if (!m_codec.Bind(modulePath.parent_path(), m_log)) return false;
  m_bStarted = true;
  return true;
}

void CHttpXmlApp::ExitInstance() {
  m_codec.Unbind();
  m_bStarted = false;
}

CHttpXmlApp& TheApp() {
  static CHttpXmlApp app;
  return app;
}
