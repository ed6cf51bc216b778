/*
 * Makes a striped test scan and writes scan files into a folder, whole or in parts. A ScanDelivery
 * creates its file on construction, before any bytes are due; written_ marks how far WriteNext has
 * come, and Finish writes the rest and closes.
 */
#include <stdexcept>

#include "devicesim/agent_list.h"
#include "devicesim/page_maker.h"

namespace devicesim {

std::string ScanJpeg(std::uint32_t width, std::uint32_t height, int dpi) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(std::size_t(width) * height * 3, 0xFF);
  // Bands of 16 rows alternate: rows 0 to 15 stay white, 16 to 31 turn grey.
  for (std::uint32_t y = 0; y < height; ++y)
    if ((y / 16) % 2 == 1)
      for (std::size_t x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) picture.rgb[(std::size_t(y) * width + x) * 3 + std::size_t(c)] = 0xC0;
  return MakeJpegPage(picture, dpi);
}

ScanDelivery::ScanDelivery(const std::filesystem::path& folder, const std::string& fileName, std::string bytes)
    : file_(std::fopen((folder / fileName).c_str(), "wb")), bytes_(std::move(bytes)) {
  if (!file_) throw std::runtime_error("cannot write " + (folder / fileName).string());
}

ScanDelivery::~ScanDelivery() { Finish(); }

bool ScanDelivery::WriteNext(std::size_t count) {
  if (!file_ || written_ == bytes_.size()) return false;
  count = std::min(count, bytes_.size() - written_);
  std::fwrite(bytes_.data() + written_, 1, count, file_);
  // Pushes each part out of the stdio buffer, so a reader of the folder sees the file grow.
  std::fflush(file_);
  written_ += count;
  return true;
}

void ScanDelivery::Finish() {
  if (!file_) return;
  WriteNext(bytes_.size());
  std::fclose(file_);
  // The destructor calls Finish again after an explicit one; the null makes that call do nothing.
  file_ = nullptr;
}

void DeliverScan(const std::filesystem::path& folder, const std::string& fileName, const std::string& bytes) {
  ScanDelivery(folder, fileName, bytes).Finish();
}

}  // namespace devicesim
