// rundll32: runs "printui.dll,PrintUIEntry" with its switches. Exits 0 or the Windows error.
#include <string>
#include <vector>

#include "platform/exit_code.h"
#include "platform/spooler_test_page.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return platform::ReportExitCode(static_cast<DWORD>(platform::RunPrintUiEntry(arguments)));
}
