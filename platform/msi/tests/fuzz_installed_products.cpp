// The installed product store's reader fed arbitrary files.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/installed_products.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<platform::InstalledProduct> products;
  platform::ParseInstalledProducts(std::string_view(reinterpret_cast<const char*>(data), size), products);
  return 0;
}
