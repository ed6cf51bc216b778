/*
 * Starts and stops the one library object; the log is prepared first because the codec binding is
 * handed it, and only a bound codec sets started_.
 */
#include "http_xml_app.h"

bool CHttpXmlApp::InitInstance(const std::filesystem::path& modulePath) {
  started_ = false;
  if (!modulePath.empty()) {
    std::filesystem::path logPath = modulePath;
    logPath.replace_extension(".log");
    log_.SetPath(logPath);
  }
  log_.Examine();
  log_.Banner(modulePath.stem().string());
  if (!codec_.Bind(modulePath.parent_path(), log_)) return false;
  started_ = true;
  return true;
}

void CHttpXmlApp::ExitInstance() {
  codec_.Unbind();
  started_ = false;
}

CHttpXmlApp& TheApp() {
  static CHttpXmlApp app;
  return app;
}
