#pragma once

// Bitmap resources (platform/module_resource.h) as Qt images.
#include <QImage>
#include <span>

#include "platform/export.h"
#include "platform/types.h"

namespace platform::gui {

// The image of a bitmap resource's bytes: a packed device-independent bitmap (information header,
// masks, colours, pixels) or a PNG file. A null image when the bytes are neither or are damaged.
PLATFORM_API QImage ImageFromBitmapResource(std::span<const BYTE> bytes);

// Bitmap `id` of the first module of the resource chain that has it (null: the main program); a
// null image with the last error of FindResourceW when none has it.
PLATFORM_API QImage LoadBitmapResource(std::span<const HMODULE> chain, UINT id);

}  // namespace platform::gui
