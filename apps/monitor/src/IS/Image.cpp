/*
 * Keeps downloaded bytes and decodes them into a picture on the first GetBitmap, which caches it
 * behind the shared pointer so that a const call can fill it.
 */
#include "IS/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <optional>

#include "System/SystemError.h"

namespace Watchpost::IS {
namespace {

// The formats of the system's picture loader that Qt reads.
bool IsPictureFormat(const QByteArray& format) {
  return format == "jpeg" || format == "jpg" || format == "bmp" || format == "gif" || format == "ico";
}

}  // namespace

struct MemoryImage::Pimpl {
  std::vector<std::uint8_t> bytes;
  std::optional<QImage> picture;

  void Initialize() {
    // The array borrows the bytes without copying them; they stay untouched in this object while
    // the reader runs.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage decoded;
    if (bytes.empty() || !IsPictureFormat(reader.format()) || !reader.read(&decoded) || decoded.isNull()) {
      // Set before the throw, because the exception is built without a code of its own.
      SetLastError(ERROR_INVALID_DATA);
      BOOST_THROW_EXCEPTION(Watchpost::SystemError());
    }
    picture = std::move(decoded);
  }
};

MemoryImage::MemoryImage(std::vector<std::uint8_t> bytes) : pimpl_(std::make_shared<Pimpl>()) {
  pimpl_->bytes = std::move(bytes);
}

const QImage& MemoryImage::GetBitmap() const {
  if (!pimpl_->picture) pimpl_->Initialize();
  return *pimpl_->picture;
}

}  // namespace Watchpost::IS
