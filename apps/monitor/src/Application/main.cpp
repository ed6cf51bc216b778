// Watchpost: the device monitor. Normal mode keeps its tray icon until Exit or the session's end;
// the installer starts it in install mode to add a device's user.
#include <QApplication>
#include <string>
#include <vector>

#include "Application/Application.h"
#include "platform/exit_code.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("Watchpost")) return platform::ReportExitCode(Watchpost::kExitStartupFailure);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  QApplication application(argc, argv);
  Watchpost::Application app(std::move(arguments));
  return platform::ReportExitCode(app.Main());
}
