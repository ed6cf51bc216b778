/*
 * Turns a downloaded TIFF or JPEG page into the current image, either as a BMP file beside the
 * page or as a bitmap in memory. Both converters decode first, resample when transfer targets are
 * given, and hand the result to Finish, which selects it and fills the caller's info. That info
 * describes the page as decoded, before resampling. Failures go through Refuse, and a page file
 * whose decoder throws is deleted, so that the next GetBoxFile fetches it again instead of reusing
 * it.
 */
#include "twain_datasource/page_convert.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/paths.h"
#include "twain_datasource/jpeg_page.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/pending_error.h"
#include "twain_datasource/tiff_page.h"

namespace tavds {
namespace {

// The wait cursor while a page is decoded on the GUI thread.
class WaitCursor {
 public:
  // The cursor is touched only on the GUI thread of a running Qt application; shown_ makes the
  // destructor undo exactly what was set here.
  WaitCursor() : shown_(qGuiApp != nullptr && QThread::currentThread() == qGuiApp->thread()) {
    if (shown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The page file, read through the directory reader's positioned reads.
class FileTiffInput : public TiffInput {
 public:
  explicit FileTiffInput(std::FILE* file) : file_(file) {
    // A failed ftell returns -1, which max turns into size 0, so later seeks past the start are
    // refused.
    if (std::fseek(file, 0, SEEK_END) == 0) size_ = static_cast<std::uint64_t>(std::max(0L, std::ftell(file)));
    std::rewind(file);
  }
  bool Read(void* buffer, std::size_t bytes) override {
    return bytes == 0 || std::fread(buffer, 1, bytes, file_) == bytes;
  }
  bool Seek(std::uint64_t offset) override {
    // fseek itself accepts offsets past the end, so the size is tested first; the test also keeps
    // the cast to long in range.
    return offset <= size_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
  }
  std::uint64_t Size() const override { return size_; }

 private:
  std::FILE* file_;
  std::uint64_t size_ = 0;
};

bool Refuse(int code) {
  SetPendingError(code);
  ReportPendingError();
  return false;
}

void RemoveFile(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Makes the converted page the current image, as its bitmap file or held in memory.
bool Finish(const std::filesystem::path& pageFile, int page, PageBitmap&& bitmap, const PageImageInfo& decoded,
            PageOutput output, PageImageInfo& info) {
  if (output == PageOutput::Memory) {
    if (!SelectCurrentPage(std::move(bitmap))) return Refuse(334);
  } else {
    // A depth other than 1 or 8 is written as 24 bits.
    const int bitType = bitmap.bitCount == 1 ? kBits1 : bitmap.bitCount == 8 ? kBits8 : kBits24;
    const std::filesystem::path bitmapFile = PageBitmapFile(pageFile, page);
    if (!WriteBmpFile(bitmapFile, bitmap.rows.data(), bitmap.width, bitmap.height, bitmap.xDpi, bitmap.yDpi, bitType) ||
        !SelectCurrentBitmap(bitmapFile))
      return Refuse(334);
  }
  // Written only once the image is selected, so a failure leaves the caller's info as it was. A
  // damaged page shows its message but still counts as converted.
  info = decoded;
  if (decoded.damaged) ReportDamagedPage();
  return true;
}

PageImageInfo InfoOf(const PageBitmap& decoded) {
  return PageImageInfo{static_cast<int>(decoded.width), static_cast<int>(decoded.height),
                       static_cast<int>(decoded.xDpi), static_cast<int>(decoded.yDpi), decoded.damaged};
}

// Decodes the page's rows straight into `decoded`: one copy of the page besides the decoder's.
bool DecodeTiffRows(const std::filesystem::path& pageFile, std::FILE* input, PageBitmap& decoded) {
  FileTiffInput tiff(input);
  TiffPage page;
  try {
    // Index 0 is opened whatever page number the converter was given; that number only goes into
    // the name of the bitmap file.
    page = OpenTiffPage(tiff, 0);
  } catch (const std::exception&) {
    RemoveFile(pageFile);
    return Refuse(337);
  }
  try {
    // Running out of memory here says nothing about the file, so the page file is kept.
    decoded.rows.resize(std::size_t{page.bytesPerRow} * page.height);
  } catch (const std::bad_alloc&) {
    return Refuse(323);
  }
  std::size_t filled = 0;
  try {
    decoded.damaged = !DecodeTiffPage(page, tiff, [&](const std::uint8_t* rows, std::size_t count) {
      // The copy is cut to the space left. With 100 bytes per row, 50 rows and 4900 bytes filled,
      // a batch of 3 rows copies only 100 bytes.
      const std::size_t bytes = std::min(count * page.bytesPerRow, decoded.rows.size() - filled);
      std::memcpy(decoded.rows.data() + filled, rows, bytes);
      filled += bytes;
    });
  } catch (const std::exception&) {
    RemoveFile(pageFile);
    return Refuse(337);
  }
  decoded.width = page.width;
  decoded.height = page.height;
  decoded.bitCount = 1;
  decoded.xDpi = page.xResolution;
  decoded.yDpi = page.yResolution;
  return true;
}

}  // namespace

bool ConvertTiffPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info, PageOutput output) {
  WaitCursor cursor;
  File input(std::fopen(pageFile.c_str(), "rb"));
  if (!input) return Refuse(335);
  PageBitmap decoded;
  if (!DecodeTiffRows(pageFile, input.get(), decoded)) return false;
  // Taken now because the resampler moves the rows out of decoded.
  const PageImageInfo decodedInfo = InfoOf(decoded);
  if (transfer == nullptr) return Finish(pageFile, page, std::move(decoded), decodedInfo, output, info);
  PageBitmap converted;
  try {
    converted = ResampleBitonalPage(std::move(decoded), *transfer);
  } catch (const std::exception&) {
    return Refuse(334);
  }
  return Finish(pageFile, page, std::move(converted), decodedInfo, output, info);
}

bool ConvertJpegPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info, PageOutput output) {
  WaitCursor cursor;
  // Opened only to tell an unreadable file (335) from one that fails to decode (30006); the probe
  // closes with the if statement.
  if (File probe(std::fopen(pageFile.c_str(), "rb")); !probe) return Refuse(335);
  // Grey is enough for one-bit targets too, as the resampler picks black or white from the grey
  // value.
  const bool grey = transfer != nullptr && transfer->pixelType != TWPT_RGB;
  PageBitmap decoded;
  try {
    decoded = DecodeJpegFile(pageFile, transfer ? JpegScale::Full : JpegScale::Eighth, grey);
  } catch (const std::bad_alloc&) {
    RemoveFile(pageFile);
    return Refuse(323);
  } catch (const std::exception&) {
    RemoveFile(pageFile);
    return Refuse(30006);
  }
  const PageImageInfo decodedInfo = InfoOf(decoded);
  if (transfer == nullptr) return Finish(pageFile, page, std::move(decoded), decodedInfo, output, info);
  PageBitmap converted;
  try {
    converted = ResampleJpegPage(std::move(decoded), *transfer);
  } catch (const std::bad_alloc&) {
    return Refuse(323);
  } catch (const std::exception&) {
    return Refuse(334);
  }
  return Finish(pageFile, page, std::move(converted), decodedInfo, output, info);
}

}  // namespace tavds
