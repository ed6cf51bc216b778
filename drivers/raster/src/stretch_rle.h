#pragma once

// Rows of a run-length compressed source (RLE8 or RLE4 of a device-independent bitmap), decoded
// in the order they are stored. Nothing is read beyond the given bytes: data that ends early ends
// the bitmap.
#include <cstddef>
#include <cstdint>

#include "platformgdi/ddi.h"

namespace qx71xpgd {

inline constexpr int16_t kKeepPixel = -1;  // a pixel the data never sets (skipped by a delta)

class RleRows {
 public:
  // `bitsPerPixel` 8 (RLE8) or 4 (RLE4).
  RleRows(const BYTE* data, std::size_t size, int bitsPerPixel)
      : data_(data), size_(size), nibbles_(bitsPerPixel == 4) {}

  // The palette indexes of pixels wanted[0..count) (increasing) of stored row `row` (0 the
  // first row of the data), kKeepPixel where the data sets none. Rows are asked for in
  // increasing order. False when the bitmap ended before the row.
  bool Decode(int64_t row, const int64_t* wanted, std::size_t count, int16_t* out);

 private:
  bool Byte(BYTE& value);
  // The next instruction applied to the current row; false at the end of the row or bitmap.
  bool Step();
  void Put(int16_t index);

  const BYTE* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool nibbles_;
  int64_t row_ = 0, x_ = 0;
  bool ended_ = false;
  // The row being decoded: where its wanted pixels go.
  const int64_t* wanted_ = nullptr;
  std::size_t count_ = 0, next_ = 0;
  int16_t* out_ = nullptr;
};

}  // namespace qx71xpgd
