// The shell link reader fed arbitrary files; what it reads is written and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ShellLinkData link;
  if (!platform::ParseShellLink(std::string_view(reinterpret_cast<const char*>(data), size), link)) return 0;
  platform::ShellLinkData again;
  if (!platform::ParseShellLink(platform::SerializeShellLink(link), again)) __builtin_trap();
  return 0;
}
