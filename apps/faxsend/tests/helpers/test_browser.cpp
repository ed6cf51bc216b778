// A browser for the tests: appends its arguments, one a line, to the file named by
// TELESEND_TEST_BROWSER_LOG, and a line "--" after them. An argument that names a page which
// forwards elsewhere ("<meta http-equiv="refresh" content="0;url=...">) is followed as a browser
// does: the line is the address it forwards to. With TELESEND_TEST_BROWSER_HOLD, it first writes
// its process id to that name with ".pid" appended and waits (up to 20 s) until a file of that
// name exists, so a test can look at the running processes. Built with TEST_BROWSER_VERSION, its
// file carries that FileVersion.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/version_resource.h"

#ifdef TEST_BROWSER_VERSION
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "FileVersion=" TEST_BROWSER_VERSION "\n");
#endif

namespace {

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
      text.replace(at, std::string(entity).size(), character);
  return text;
}

// The address a page at `argument` forwards to, or the argument itself.
std::string Followed(const std::string& argument) {
  std::ifstream page(argument, std::ios::binary);
  if (!page) return argument;
  const std::string text{std::istreambuf_iterator<char>(page), {}};
  const std::string refresh = "content=\"0;url=";
  const std::size_t start = text.find(refresh);
  if (start == std::string::npos) return argument;
  const std::size_t end = text.find('"', start + refresh.size());
  return Unescaped(text.substr(start + refresh.size(), end - start - refresh.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = std::getenv("TELESEND_TEST_BROWSER_LOG");
  if (log == nullptr) return 2;
  if (const char* hold = std::getenv("TELESEND_TEST_BROWSER_HOLD")) {
    std::ofstream(std::string(hold) + ".pid") << ::getpid() << '\n';
    for (int i = 0; i < 2000 && !std::filesystem::exists(hold); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ofstream out(log, std::ios::app);
  for (int i = 1; i < argc; ++i) out << Followed(argv[i]) << '\n';
  out << "--\n";
  return out ? 0 : 1;
}
