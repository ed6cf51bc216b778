// pnputil: "-f -d <stored name>" removes that INF from the INF store (forced). Anything but a plain
// stored name (oem<N>.inf) is refused. Exits 0 or the Windows error.
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/inf_store.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("pnputil")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string name;
  bool remove = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-f") continue;
    if (arguments[i] == "-d" && i + 1 < arguments.size() && !remove) {
      remove = true;
      name = arguments[++i];
      continue;
    }
    return platform::ReportExitCode(ERROR_INVALID_PARAMETER);
  }
  if (!remove) return platform::ReportExitCode(ERROR_INVALID_PARAMETER);
  return platform::ReportExitCode(platform::RemoveStoredInf(name));
}
