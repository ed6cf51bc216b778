// Device replies of any bytes through the reply reader: never a crash, a leak or an unbounded
// allocation, and a tree that can be walked and written again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "http_xml_app.h"
#include "qel_cmd.h"

namespace {

const char* const kTags[] = {"RESPONSE", "RESULT", "USER", "PASSWORD", "CODE", nullptr};

bool Started() {
  static const bool started =
      TheApp().InitInstance(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fuzz_xwire_reply");
  return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Started()) __builtin_trap();  // the codec must be beside the program
  CQelCmd command(kTags);
  const bool parsed = command.ParseResponse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed && command.GetError() == 0) __builtin_trap();
  std::size_t found = 0;
  for (CXmlNode* node = command.FindFirst(-1); node; node = command.FindNext(-1)) ++found;
  if (parsed && found == 0) __builtin_trap();
  command.BuildXml();
  unsigned got = 0;
  char buffer[4096];
  while (command.ReadRequest(buffer, sizeof buffer, &got) && got != 0) {
  }
  return 0;
}
