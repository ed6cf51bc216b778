// QelTCPIP: creates a Standard TCP/IP printer port for one device from the per-model settings in
// portwright.ini beside the program. Shows nothing, logs nothing; the exit code is the answer.
#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/module.h"
#include "qeltcpip_run.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("QelTCPIP")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int code = QelPortwright::Run(arguments, platform::ModulePath(nullptr).parent_path());
  return platform::ReportExitCode(static_cast<DWORD>(code));
}
