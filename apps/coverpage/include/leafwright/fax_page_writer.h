#pragma once

// The fax page image writer: a one-bit BMP page turned into a TIFF file whose single strip holds
// the page coded with modified Huffman (an end-of-line code before every row), T.6 or JBIG. A page
// can be appended to a file this writer made. The writer's state is process-wide: one page at a
// time, which `EncodeBitmapToJbig` guarantees for its own conversions. Rows are coded top first in
// every coding, as the directory's orientation says. Every file operation is checked: a failed
// conversion leaves no file behind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace leafwright {

// The coding of the page (the first argument of `EncodeBitmapToJbig`).
enum FaxCoding : int { kFaxCodingMh = 0, kFaxCodingMmr = 1, kFaxCodingJbig = 2 };

inline constexpr char kFaxErrorNoTempFile[] = "Could not create temp file.";
inline constexpr char kFaxErrorNoBitmap[] = "Could not open bitmap file.";
inline constexpr char kFaxErrorNoBuffer[] = "Could not GlobalAlloc() buffer in LoadBitmapFile.";
inline constexpr char kFaxErrorBadBitmap[] = "The bitmap file is not an uncompressed one-bit BMP.";
inline constexpr char kFaxErrorIo[] = "Could not write the fax page file.";
inline constexpr char kFaxErrorBadPage[] = "The fax page cannot be written.";

// Pages wider or higher than this are refused (TIFF and JBIG sizes stay far from their limits).
inline constexpr std::uint32_t kMaxFaxSide = 65535;
inline constexpr std::uint32_t kFaxResolution = 200;

// The file the writer works on. Each operation reports whether it did all it was asked.
class FaxFile {
 public:
  virtual ~FaxFile() = default;
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  virtual bool Read(std::span<std::uint8_t> bytes) = 0;
  // origin 0: from the start, 1: from the current position, 2: from the end. The new position.
  virtual std::optional<std::uint64_t> Seek(std::int64_t distance, int origin) = 0;
};

// A FaxFile over an open descriptor, which it closes.
class FaxFileDescriptor final : public FaxFile {
 public:
  explicit FaxFileDescriptor(int fd) : fd_(fd) {}
  // Opens an existing file for reading and writing; nullptr when it cannot.
  static std::unique_ptr<FaxFileDescriptor> Open(const std::filesystem::path& path);
  ~FaxFileDescriptor() override;
  FaxFileDescriptor(const FaxFileDescriptor&) = delete;
  FaxFileDescriptor& operator=(const FaxFileDescriptor&) = delete;
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool Read(std::span<std::uint8_t> bytes) override;
  std::optional<std::uint64_t> Seek(std::int64_t distance, int origin) override;
  // Closes the descriptor; false when the close reports an error (data not stored).
  bool Close();

 private:
  int fd_;
};

// A page read from a BMP file: rows bottom first, each (width + 31) / 32 * 4 bytes, most
// significant bit leftmost; a pixel is white when its bit equals the bit of `whiteByte`.
struct FaxBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t resolution = kFaxResolution;
  std::uint8_t whiteByte = 0;
  std::vector<std::uint8_t> pixels;
};

inline std::size_t FaxRowBytes(std::uint32_t width) { return (std::size_t{width} + 31) / 32 * 4; }

// The text of the last failure of the writer (process-wide; empty after a success).
std::string FaxLastError();

// Reads an uncompressed one-bit BMP whose header says 40 bytes, two palette entries and pixels at
// byte 62. False with the last error text set when the file cannot be read or is not such a file.
bool LoadBitmapFile(const std::filesystem::path& path, FaxBitmap& bitmap);
// The same over bytes already read: empty, or the error text.
std::string ParseBitmapFile(std::span<const std::uint8_t> file, FaxBitmap& bitmap);

// Makes a new unique file (prefix "fax") in `folder` (default: the temporary folder), opened for
// reading and writing; clears the writer's state and last error. nullptr with the last error text
// set when no file can be made.
std::unique_ptr<FaxFileDescriptor> CreateFaxTempFile(std::filesystem::path& path,
                                                     const std::filesystem::path& folder = {});

// Starts a page of `width` x `height` on `file` (a new, empty file or one this writer made, which
// gets the page appended): writes the TIFF header when the file is empty and the page's directory,
// and links the pages before it. The writer keeps `file` until EndFaxPage.
bool BeginFaxPage(std::uint32_t width, std::uint32_t height, std::uint8_t whiteByte, int mode, std::uint32_t resolution,
                  FaxFile& file);
// Codes `rowCount` rows of a BMP pixel block (bottom row first in the block; the block's last row
// is coded first). Rows past the page's height are ignored.
bool EncodeFaxRows(std::span<const std::uint8_t> pixels, std::uint32_t rowCount);
// Codes any rows not given as white, completes the strip and its byte count.
bool EndFaxPage();

// Converts the BMP file into a new temporary fax page file in `mode` and sets `outPath` to it;
// `outPath` is empty when the conversion failed (no file is left; FaxLastError says why).
void EncodeBitmapToJbig(int mode, const std::filesystem::path& bitmapPath, std::filesystem::path& outPath);

}  // namespace leafwright
