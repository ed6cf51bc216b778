// A browser for the tests: appends its arguments, one a line, to the file named by
// TELESEND_TEST_BROWSER_LOG, and a line "--" after them. Built with TEST_BROWSER_VERSION, its
// file carries that FileVersion.
#include <cstdlib>
#include <fstream>

#include "platform/version_resource.h"

#ifdef TEST_BROWSER_VERSION
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "FileVersion=" TEST_BROWSER_VERSION "\n");
#endif

int main(int argc, char** argv) {
  const char* log = std::getenv("TELESEND_TEST_BROWSER_LOG");
  if (log == nullptr) return 2;
  std::ofstream out(log, std::ios::app);
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out << "--\n";
  return out ? 0 : 1;
}
