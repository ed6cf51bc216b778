// The version record of a program file, read from any bytes as from a file that is not loaded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string block = platform::VersionBlockFromFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (block.empty()) return 0;
  void* value = nullptr;
  UINT length = 0;
  VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length);
  return 0;
}
