#pragma once

// A downloaded picture (an event's thumbnail): the bytes are kept as they came and decoded the
// first time the picture is asked for, as JPEG, BMP, GIF or ICO. The decoded picture belongs to
// the image; later calls hand out the same one. A failed decode throws Watchpost::SystemError
// (ERROR_INVALID_DATA) and leaves the image undecoded, so the next call tries again.
#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace Watchpost::IS {

class Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image() = default;

  virtual const QImage& GetBitmap() const = 0;
};

class MemoryImage : public Image {
 public:
  explicit MemoryImage(std::vector<std::uint8_t> bytes);

  const QImage& GetBitmap() const override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::IS
