#include "twain_datasource/page_convert.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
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
    if (std::fseek(file, 0, SEEK_END) == 0) size_ = static_cast<std::uint64_t>(std::max(0L, std::ftell(file)));
    std::rewind(file);
  }
  bool Read(void* buffer, std::size_t bytes) override {
    return bytes == 0 || std::fread(buffer, 1, bytes, file_) == bytes;
  }
  bool Seek(std::uint64_t offset) override {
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

// Writes the bitmap file and makes it the current image.
bool Finish(const std::filesystem::path& pageFile, int page, const PageBitmap& bitmap, const PageBitmap& decoded,
            PageImageInfo& info) {
  const int bitType = bitmap.bitCount == 1 ? kBits1 : bitmap.bitCount == 8 ? kBits8 : kBits24;
  const std::filesystem::path bitmapFile = PageBitmapFile(pageFile, page);
  if (!WriteBmpFile(bitmapFile, bitmap.rows.data(), bitmap.width, bitmap.height, bitmap.xDpi, bitmap.yDpi, bitType) ||
      !SelectCurrentBitmap(bitmapFile))
    return Refuse(334);
  info = PageImageInfo{static_cast<int>(decoded.width), static_cast<int>(decoded.height),
                       static_cast<int>(decoded.xDpi), static_cast<int>(decoded.yDpi), decoded.damaged};
  if (decoded.damaged) ReportDamagedPage();
  return true;
}

// Decodes the page's rows into the temporary file `rowsFile`, then reads them back; the rows stay
// on disk while the decoder works, so only one copy of the page is ever held.
bool DecodeTiffRows(const std::filesystem::path& pageFile, std::FILE* input, std::FILE* rowsFile, PageBitmap& decoded) {
  FileTiffInput tiff(input);
  TiffPage page;
  bool writeFailed = false;
  try {
    page = OpenTiffPage(tiff, 0);
    decoded.damaged = !DecodeTiffPage(page, tiff, [&](const std::uint8_t* rows, std::size_t count) {
      if (!writeFailed && std::fwrite(rows, page.bytesPerRow, count, rowsFile) != count) writeFailed = true;
    });
  } catch (const std::exception&) {
    RemoveFile(pageFile);
    return Refuse(337);
  }
  if (writeFailed || std::fflush(rowsFile) != 0) return Refuse(330);
  decoded.width = page.width;
  decoded.height = page.height;
  decoded.bitCount = 1;
  decoded.xDpi = page.xResolution;
  decoded.yDpi = page.yResolution;
  try {
    decoded.rows.resize(std::size_t{page.bytesPerRow} * page.height);
  } catch (const std::bad_alloc&) {
    return Refuse(323);
  }
  if (std::fseek(rowsFile, 0, SEEK_SET) != 0) return Refuse(332);
  if (std::fread(decoded.rows.data(), 1, decoded.rows.size(), rowsFile) != decoded.rows.size()) return Refuse(336);
  return true;
}

}  // namespace

bool ConvertTiffPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info) {
  WaitCursor cursor;
  File input(std::fopen(pageFile.c_str(), "rb"));
  if (!input) return Refuse(335);
  std::filesystem::path rowsPath;
  if (TemporaryFolder().empty() || GetTempFileName(TemporaryFolder(), "Bit", 0, rowsPath) == 0) return Refuse(333);
  PageBitmap decoded;
  bool decodedOk = false;
  {
    File rowsFile(std::fopen(rowsPath.c_str(), "w+b"));
    decodedOk = rowsFile ? DecodeTiffRows(pageFile, input.get(), rowsFile.get(), decoded) : Refuse(333);
  }
  RemoveFile(rowsPath);
  if (!decodedOk) return false;
  if (transfer == nullptr) return Finish(pageFile, page, decoded, decoded, info);
  PageBitmap converted;
  try {
    converted = ResampleBitonalPage(decoded, *transfer);
  } catch (const std::exception&) {
    return Refuse(334);
  }
  return Finish(pageFile, page, converted, decoded, info);
}

bool ConvertJpegPageToBitmap(const std::filesystem::path& pageFile, int page, const ConversionTargets* transfer,
                             PageImageInfo& info) {
  WaitCursor cursor;
  if (File probe(std::fopen(pageFile.c_str(), "rb")); !probe) return Refuse(335);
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
  if (transfer == nullptr) return Finish(pageFile, page, decoded, decoded, info);
  PageBitmap converted;
  try {
    converted = ResampleJpegPage(decoded, *transfer);
  } catch (const std::bad_alloc&) {
    return Refuse(323);
  } catch (const std::exception&) {
    return Refuse(334);
  }
  return Finish(pageFile, page, converted, decoded, info);
}

}  // namespace tavds
