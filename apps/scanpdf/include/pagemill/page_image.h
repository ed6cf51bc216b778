#pragma once

// The preview's page pictures: a downloaded page file decoded into an image. TIFF pages (T.4,
// T.6, JBIG) are read with the encoders' page reader over libtiff, JPEG pages checked by it and
// decoded by Qt's reader; pages larger than A3 at 600 dpi and files that cannot be read give a
// null image.
#include <QIcon>
#include <QImage>

#include <filesystem>

namespace pagemill {

QImage LoadPageImage(const std::filesystem::path& file);

// The program's own icons by resource number: 128 the program, 301 a document, 302 a folder, 303
// an open folder, 304 the box root, 305 the previous page, 306 the next page.
QIcon PagemillIcon(int id);

}  // namespace pagemill
