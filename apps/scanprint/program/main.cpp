// Copyrelay: the scan-to-print monitor, a tray program without a main window.
#include <QApplication>

#include "copyrelay/tray_app.h"
#include "platform/module.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  copyrelay::CCopyrelayApp app;
  if (!app.InitInstance(platform::ModulePath(nullptr))) return 0;
  return QApplication::exec();
}
