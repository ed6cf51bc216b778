#pragma once

// The preview's page pictures: a downloaded page file decoded into an image. TIFF pages (T.4,
// T.6, JBIG) are read with the encoders' page reader over libtiff, JPEG pages checked by it and
// decoded by Qt's reader; pages larger than A3 at 600 dpi and files that cannot be read give a
// null image.
#include <QIcon>
#include <QImage>

#include <filesystem>

#include "platform/types.h"

namespace pagemill {

QImage LoadPageImage(const std::filesystem::path& file);

// Whether page `page` of document `fileId` in `folder` ("%08X_%d.tif", ".jpg" for `colour`) came
// whole: a JPEG page that ends with its end marker and decodes without a fault, a TIFF page whose
// strips all decode. False for a page whose data ended early or is damaged, or no page file.
bool PageFileIsWhole(const std::filesystem::path& folder, DWORD fileId, int page, bool colour);

// The program's own icons by resource number: 128 the program, 301 a document, 302 a folder, 303
// an open folder, 304 the box root, 305 the previous page, 306 the next page.
QIcon PagemillIcon(int id);

}  // namespace pagemill
