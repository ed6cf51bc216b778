#pragma once

// Black-and-white scan box pages in TIFF files: the directory reader, and the page decoder that
// turns the page's strips (T.4 one- or two-dimensional, T.6, JBIG) into 1-bit rows, most
// significant bit leftmost, 1 = white, each row padded to 32 bits, top row first.
//
// The reader trusts nothing in the file: every offset and count is checked against the file's
// size in 64 bits, and a page larger than kMaxPageWidth x kMaxPageHeight is refused, so a page
// needs at most a bounded amount of memory whatever the file says.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavds {

// The largest page: A3 at 600 dpi fits, with a margin. The width is the CCITT decoder's limit.
inline constexpr std::uint32_t kMaxPageWidth = 7296;
inline constexpr std::uint32_t kMaxPageHeight = 10200;

// Where the TIFF file's bytes come from: positioned reads within a file of a known size.
class TiffInput {
 public:
  virtual ~TiffInput() = default;
  // Exactly `bytes` bytes from the current position; false when they are not there.
  virtual bool Read(void* buffer, std::size_t bytes) = 0;
  virtual bool Seek(std::uint64_t offset) = 0;
  virtual std::uint64_t Size() const = 0;
};

// A file in memory (the fuzz target, the benchmark).
class MemoryTiffInput : public TiffInput {
 public:
  explicit MemoryTiffInput(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Read(void* buffer, std::size_t bytes) override;
  bool Seek(std::uint64_t offset) override;
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::uint64_t position_ = 0;
};

// Compression values the page decoder knows.
inline constexpr std::uint32_t kCompressionNone = 1, kCompressionT4 = 3, kCompressionT6 = 4, kCompressionJbig = 9;

// The tags of one directory that a page needs; absent tags without a default are 0 or empty.
struct TiffDirectory {
  bool bigEndian = false;
  std::uint32_t newSubfileType = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerSample = 1;
  std::uint32_t compression = 0;
  std::uint32_t photometric = 0;
  std::uint32_t fillOrder = 1;
  std::uint32_t orientation = 1;
  std::uint32_t samplesPerPixel = 1;
  std::uint32_t t4Options = 0;
  std::uint32_t t6Options = 0;
  std::uint32_t resolutionUnit = 2;
  std::uint32_t xResolution = 0;  // dots per inch after the unit is applied (0: absent or unusable)
  std::uint32_t yResolution = 0;
  std::vector<std::uint64_t> stripOffsets;
  std::vector<std::uint64_t> stripByteCounts;
  std::vector<std::uint32_t> stripRows;  // rows of each strip
};

// Reads directory `pageIndex` (0 is the first) of the file. Resolutions in centimetres become
// dots per inch (numerator x 254 / 100); a zero denominator leaves the resolution 0. Throws
// std::runtime_error with a reason when the file is malformed or the directory is missing.
TiffDirectory ReadTiffDirectory(TiffInput& input, int pageIndex);

// Where the decoded rows go: a block of whole rows at a time, in order.
using RowBlockSink = std::function<void(const std::uint8_t* rows, std::size_t rowCount)>;

// A page ready to be decoded.
struct TiffPage {
  TiffDirectory directory;
  enum class Coding { Mh, Mr, Mmr, Jbig } coding = Coding::Mh;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytesPerRow = 0;  // ((width + 31) / 32) x 4
  std::uint32_t xResolution = 0;
  std::uint32_t yResolution = 0;
  bool lsbFirst = false;  // FillOrder 2
};

// Reads the directory and chooses the decoder: Compression 9 JBIG, 4 T.6, 3 T.4 (two-dimensional
// when bit 0 of T4Options is set). Throws std::runtime_error for any other compression, a page
// without pixels, strips, or a resolution, or one beyond the page bound.
TiffPage OpenTiffPage(TiffInput& input, int pageIndex);

// Decodes every strip and hands exactly height rows to `sink` (rows a strip leaves out stay
// white). Throws std::runtime_error when a strip cannot be read or a JBIG strip is malformed;
// coding errors inside a CCITT strip only leave white or repeated rows, and make the answer false:
// the page is damaged (its data ended early, a row could not be decoded, or strips are missing).
bool DecodeTiffPage(const TiffPage& page, TiffInput& input, const RowBlockSink& sink);

}  // namespace tavds
