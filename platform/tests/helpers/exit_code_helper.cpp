// Ends with the 32-bit exit code given as its one argument (decimal or 0x hexadecimal), through
// the launcher's exit code channel, for the exit code tests. Its file carries a version record,
// for the version tests, which read it without running it.
#include <cstdlib>

#include "platform/exit_code.h"
#include "platform/version_resource.h"

PLATFORM_FILE_VERSION(
    "Translation=041104B0\n"
    "FileVersion=8.0.6001.18702\n"
    "FileDescription=Exit code helper\n");

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return platform::ReportExitCode(static_cast<DWORD>(std::strtoul(argv[1], nullptr, 0)));
}
