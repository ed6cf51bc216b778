// The library's readers of Findhawk.ini, fed arbitrary files.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "mfp_profile.h"

namespace {

std::filesystem::path FilePath() {
  static const std::filesystem::path path = [] {
    std::string root = (std::filesystem::temp_directory_path() / "fuzz-findhawk-XXXXXX").string();
    if (!::mkdtemp(root.data())) std::abort();
    ::setenv("SUITE_PLATFORM_ROOT", root.c_str(), 1);
    return std::filesystem::path(root) / "Findhawk.ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = FilePath();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CMfpProfile profile(path);
  for (const CMfpAddr& device : profile.ReadResults())
    if (CMfpAddr::Text(device.IPv4).size() >= 16) __builtin_trap();
  profile.GetSelected();
  return 0;
}
