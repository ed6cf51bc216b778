// Copyrelay: the scan-to-print monitor, a tray program without a main window.
#include <QApplication>
#include <filesystem>

#include "copyrelay/tray_app.h"
#include "platform/module.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("Copyrelay")) return 1;
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  copyrelay::CCopyrelayApp app;
  try {
    if (!app.InitInstance(platform::ModulePath(nullptr))) return 0;
  } catch (const std::filesystem::filesystem_error& error) {
    // A place below the root the program keeps its files in is refused (a link where a folder
    // belongs): said as a refused root is.
    platform::ReportRefusal("Copyrelay", error.what());
    return 1;
  }
  return QApplication::exec();
}
