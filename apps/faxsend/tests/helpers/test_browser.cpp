// A browser for the tests: appends its arguments, one a line, to the file named by
// TELESEND_TEST_BROWSER_LOG, and a line "--" after them.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  const char* log = std::getenv("TELESEND_TEST_BROWSER_LOG");
  if (log == nullptr) return 2;
  std::ofstream out(log, std::ios::app);
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out << "--\n";
  return out ? 0 : 1;
}
