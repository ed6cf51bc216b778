// Ends with the 32-bit exit code given as its one argument (decimal or 0x hexadecimal), through
// the launcher's exit code channel, for the exit code tests.
#include <cstdlib>

#include "platform/exit_code.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return platform::ReportExitCode(static_cast<DWORD>(std::strtoul(argv[1], nullptr, 0)));
}
