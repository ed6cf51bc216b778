#pragma once

// The run-length and two-dimensional codes of fax pages (modified Huffman and T.6) written
// least significant bit first into 16-bit little-endian words, as a TIFF strip of FillOrder 2
// holds them. Rows given to the coders are one bit a pixel, most significant bit leftmost,
// 1 = black.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace leafwright::fax {

// Collects codes and hands full buffers to `flush`; counts the 16-bit words it produced.
class BitWriter {
 public:
  using Flush = std::function<bool(std::span<const std::uint8_t>)>;
  explicit BitWriter(Flush flush) : flush_(std::move(flush)) {}

  // Appends the `length` low bits of `code`, its most significant bit first on the line.
  void PutLineOrder(std::uint32_t code, int length);
  // Zero bits up to the next byte boundary.
  void AlignToByte() { bits_ = (bits_ + 7) & ~7; }
  // Stores a partly filled word whole and hands every buffered byte on.
  bool Finish();
  std::uint64_t WordsWritten() const { return words_; }
  bool Failed() const { return failed_; }

 private:
  void StoreWord();

  Flush flush_;
  std::uint64_t accumulator_ = 0;
  int bits_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t words_ = 0;
  bool failed_ = false;
};

// The first position at or after `from` whose pixel is not `black`; `width` when there is none.
std::uint32_t NextChange(const std::uint8_t* row, std::uint32_t from, std::uint32_t width, bool black);

// A run of one colour with its make-up and terminating codes.
void PutRun(BitWriter& out, std::uint32_t run, bool black);

// One row with an end-of-line code (after 4 fill bits) before it and padding to a byte after it.
void PutMhRow(BitWriter& out, const std::uint8_t* row, std::uint32_t width);
// The three further end-of-line codes after the last row.
void PutMhEnd(BitWriter& out);

// One row coded against `reference` (the row above it, all white for the first row).
void PutMmrRow(BitWriter& out, const std::uint8_t* row, const std::uint8_t* reference, std::uint32_t width);
// The end-of-facsimile-block: two end-of-line codes.
void PutMmrEnd(BitWriter& out);

}  // namespace leafwright::fax
