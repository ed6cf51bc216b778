#pragma once

// Test pages for the fax page writer: pictures as rows of 0/1 (1 = black, top row first) and the
// one-bit BMP files the writer reads, assembled here byte by byte.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "leafwright/fax_page_writer.h"

namespace leafwright::testing {

// A file in memory for the writer; writes past `limit` bytes fail, as on a full disk.
class MemoryFaxFile final : public FaxFile {
 public:
  explicit MemoryFaxFile(std::size_t limit = std::numeric_limits<std::size_t>::max()) : limit_(limit) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() > limit_ || position_ > limit_ - bytes.size()) return false;
    if (bytes_.size() < position_ + bytes.size()) bytes_.resize(position_ + bytes.size());
    std::memcpy(bytes_.data() + position_, bytes.data(), bytes.size());
    position_ += bytes.size();
    return true;
  }
  bool Read(std::span<std::uint8_t> bytes) override {
    if (position_ > bytes_.size() || bytes.size() > bytes_.size() - position_) return false;
    std::memcpy(bytes.data(), bytes_.data() + position_, bytes.size());
    position_ += bytes.size();
    return true;
  }
  std::optional<std::uint64_t> Seek(std::int64_t distance, int origin) override {
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? std::int64_t(position_) : std::int64_t(bytes_.size());
    if (base + distance < 0) return std::nullopt;
    position_ = std::size_t(base + distance);
    return position_;
  }
  void Clear() {
    bytes_.clear();
    position_ = 0;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::size_t limit_;
  std::size_t position_ = 0;
  std::vector<std::uint8_t> bytes_;
};

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> black;  // width * height, top row first
  bool At(std::uint32_t x, std::uint32_t y) const { return black[std::size_t{y} * width + x] != 0; }
};

inline Picture Filled(std::uint32_t width, std::uint32_t height, bool black) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height, black ? 1 : 0)};
}

inline Picture Random(std::uint32_t width, std::uint32_t height, unsigned seed) {
  Picture picture = Filled(width, height, false);
  std::mt19937 random(seed);
  // Runs of random length, so that every run length code is reached.
  std::size_t i = 0;
  bool black = false;
  while (i < picture.black.size()) {
    const std::size_t run = random() % 3 == 0 ? random() % 3000 : random() % 70;
    for (std::size_t j = 0; j < run && i < picture.black.size(); ++j) picture.black[i++] = black ? 1 : 0;
    black = !black;
  }
  return picture;
}

inline void EnsureGuiApplication() {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "fax_pages";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
}

// Lines of text drawn without antialiasing, as a cover page holds them.
inline Picture Text(std::uint32_t width, std::uint32_t height) {
  EnsureGuiApplication();
  QImage image(int(width), int(height), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font;
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int y = 40; y < int(height); y += 40)
      painter.drawText(20, y, QStringLiteral("FACSIMILE COVER SHEET To: Sales From: Office 0123-4567 %1").arg(y));
    painter.drawRect(10, 10, int(width) - 20, int(height) - 20);
  }
  Picture picture = Filled(width, height, false);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      picture.black[std::size_t{y} * width + x] = qGray(image.pixel(int(x), int(y))) < 128 ? 1 : 0;
  return picture;
}

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A one-bit BMP of the picture, rows bottom first; `blackFirst` puts black at palette entry 0.
// Padding bits are set to show that the writer ignores them.
inline std::vector<std::uint8_t> BmpFile(const Picture& picture, bool blackFirst = true) {
  const std::uint32_t rowBytes = (picture.width + 31) / 32 * 4;
  std::vector<std::uint8_t> out = {'B', 'M'};
  PutLe(out, 62 + rowBytes * picture.height, 4);
  PutLe(out, 0, 4);
  PutLe(out, 62, 4);
  PutLe(out, 40, 4);
  PutLe(out, picture.width, 4);
  PutLe(out, picture.height, 4);
  PutLe(out, 1, 2);
  PutLe(out, 1, 2);
  PutLe(out, 0, 4);
  PutLe(out, rowBytes * picture.height, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2, 4);
  PutLe(out, 0, 4);
  const std::uint32_t blackEntry = 0x000000, whiteEntry = 0xFFFFFF;
  PutLe(out, blackFirst ? blackEntry : whiteEntry, 4);
  PutLe(out, blackFirst ? whiteEntry : blackEntry, 4);
  for (std::uint32_t row = picture.height; row-- > 0;) {
    std::vector<std::uint8_t> bytes(rowBytes, 0xFF);
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      // Entry 0 is bit 0: black is 0 with black first, else 1.
      const bool bit = picture.At(x, row) != blackFirst;
      const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
      bytes[x / 8] = bit ? bytes[x / 8] | mask : bytes[x / 8] & ~mask;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace leafwright::testing
