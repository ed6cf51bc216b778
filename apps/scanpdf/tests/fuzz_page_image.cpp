// The preview's page reader fed arbitrary page files: an image within the page limits or none,
// never a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "pagemill/page_image.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "0000002A_1.tif";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const QImage image = pagemill::LoadPageImage(path);
  if (!image.isNull() && (image.width() > 9921 || image.height() > 9921)) __builtin_trap();
  return 0;
}
