// Arbitrary bytes as a JPEG picture: decoded or refused with PictureError, in bounded memory.
#include <cstdint>

#include "platformgdi/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const platform::gdi::Picture picture = platform::gdi::Picture::FromJpeg({data, size});
    if (picture.Width() <= 0 || picture.Height() <= 0) __builtin_trap();
  } catch (const platform::gdi::PictureError&) {
  }
  return 0;
}
