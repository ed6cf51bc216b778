#pragma once

// The small picture the device serves as a document's thumbnail: a JPEG of one colour.
#include <string>

namespace devicesim {

std::string ThumbnailJpeg(int width, int height);

}  // namespace devicesim
