// A bitmap resource of a language library, read as an image from any bytes.
#include <cstddef>
#include <cstdint>

#include "platform/bitmap_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage image = platform::gui::ImageFromBitmapResource({data, size});
  if (!image.isNull()) (void)image.pixel(0, 0);
  return 0;
}
