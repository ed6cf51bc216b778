// The library's readers of Findhawk.ini, fed arbitrary files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "mfp_profile.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file is kept in memory storage, so a run does not wait on a disk.
  const std::filesystem::path path =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "Findhawk.ini";
  // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed
  // before the profile reads them.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CMfpProfile profile(path);
  // An IPv4 text holds at most 15 characters; 16 or more traps.
  for (const CMfpAddr& device : profile.ReadResults())
    if (CMfpAddr::Text(device.IPv4).size() >= 16) __builtin_trap();
  profile.GetSelected();
  return 0;
}
