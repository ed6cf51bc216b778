#pragma once

// A list of drawing objects in the archive encoding, as the editor's clipboard holds it: the
// element count, then each object's class tag and record (the same records as in a template).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "leafwright/draw_obj.h"

namespace leafwright {

std::vector<std::uint8_t> WriteObjectList(std::span<CDrawObj* const> objects, const PictureSource& pictures = {});

// Reads a list (bytes after it are ignored: a clipboard block may be larger than its data); bad
// data throws CptFormatError and keeps no picture file it made.
// The objects belong to `document` (not added to it).
std::vector<std::unique_ptr<CDrawObj>> ReadObjectList(std::span<const std::uint8_t> bytes, CDrawDoc* document,
                                                      const PictureSink& pictures = {});

}  // namespace leafwright
