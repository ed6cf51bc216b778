// Copyrelay: the scan-to-print monitor, a tray program without a main window.
#include <QApplication>

#include "copyrelay/tray_app.h"
#include "platform/module.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("Copyrelay")) return 1;
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  copyrelay::CCopyrelayApp app;
  if (!app.InitInstance(platform::ModulePath(nullptr))) return 0;
  return QApplication::exec();
}
