// qelpreg: registers, updates or removes a printer driver and printer from an INF file, run
// unattended by installation packages. Shows nothing; the exit code is a mask of what was done.
#include <vector>

#include "platform/command_line.h"
#include "platform/exit_code.h"
#include "platform/module.h"
#include "qelpreg_app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  qelpreg::CQelpregApp app(platform::ModulePath(nullptr).stem().string());
  app.InitInstance(platform::JoinArguments(arguments));
  return platform::ReportExitCode(app.ExitInstance());
}
