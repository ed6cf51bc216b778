#include "stretch_rle.h"

#include <algorithm>

namespace qx71xpgd {

bool RleRows::Byte(BYTE& value) {
  if (pos_ >= size_) {
    ended_ = true;
    return false;
  }
  value = data_[pos_++];
  return true;
}

void RleRows::Put(int16_t index) {
  // Pixels only move right within a row.
  while (next_ < count_ && wanted_[next_] < x_) ++next_;
  if (next_ < count_ && wanted_[next_] == x_) out_[next_] = index;
  ++x_;
}

bool RleRows::Step() {
  BYTE n = 0, value = 0;
  if (!Byte(n) || !Byte(value)) return false;
  if (n > 0) {
    // An encoded run; RLE4 alternates the value's two nibbles.
    if (count_ == 0) {
      x_ += n;
      return true;
    }
    for (int i = 0; i < n; ++i) {
      const int16_t index = nibbles_ ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
      Put(index);
    }
    return true;
  }
  switch (value) {
    case 0:  // end of line
      ++row_;
      x_ = 0;
      return false;
    case 1:  // end of bitmap
      ended_ = true;
      return false;
    case 2: {  // delta: right and down, the pixels passed keep the page
      BYTE right = 0, down = 0;
      if (!Byte(right) || !Byte(down)) return false;
      x_ += right;
      row_ += down;
      return down == 0;
    }
    default: {  // an absolute run of `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = nibbles_ ? (value + 1) / 2 : value;
      BYTE packed = 0;
      for (int i = 0; i < value; ++i) {
        if (!nibbles_ || i % 2 == 0) {
          if (!Byte(packed)) return false;
        }
        const int16_t index = nibbles_ ? (i % 2 == 0 ? packed >> 4 : packed & 0x0F) : packed;
        Put(index);
      }
      if (bytes % 2 != 0 && !Byte(packed)) return false;
      return true;
    }
  }
}

bool RleRows::Decode(int64_t row, const int64_t* wanted, std::size_t count, int16_t* out) {
  std::fill(out, out + count, kKeepPixel);
  count_ = 0;
  while (!ended_ && row_ < row) Step();
  if (ended_ && row_ < row) return false;
  // Pixels of the wanted row until its end of line, a delta downwards or the end of the bitmap.
  wanted_ = wanted;
  count_ = count;
  next_ = 0;
  out_ = out;
  while (!ended_ && row_ == row && Step()) {
  }
  count_ = 0;
  return true;
}

}  // namespace qx71xpgd
