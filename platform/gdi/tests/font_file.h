#pragma once

// A small reader of TrueType files for the font tests, written apart from the engine's readers so
// that the tests' expectations come from the file itself: table directory, a few fields of head,
// hhea, OS/2, post and hmtx, the (3,1) format 4 cmap, and glyph outlines from loca and glyf.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace font_tests {

inline const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* kLiberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
inline const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

struct ContourPoint {
  int x, y;
  bool onCurve;
};

class FontFile {
 public:
  explicit FontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes_.size() < 12) throw std::runtime_error("cannot read " + path);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  unsigned U16(std::size_t at) const { return unsigned(bytes_.at(at)) << 8 | bytes_.at(at + 1); }
  int S16(std::size_t at) const { return int16_t(U16(at)); }
  uint32_t U32(std::size_t at) const { return uint32_t(U16(at)) << 16 | U16(at + 2); }

  // Offset and length of a table.
  std::pair<std::size_t, std::size_t> Table(const char* tag) const {
    const unsigned count = U16(4);
    for (unsigned i = 0; i < count; ++i) {
      const std::size_t rec = 12 + 16 * i;
      if (std::string(reinterpret_cast<const char*>(&bytes_[rec]), 4) == tag) return {U32(rec + 8), U32(rec + 12)};
    }
    throw std::runtime_error(std::string("no table ") + tag);
  }
  // A field of a table: signed or unsigned 16 bits at a byte offset.
  int S16(const char* tag, std::size_t at) const { return S16(Table(tag).first + at); }
  unsigned U16(const char* tag, std::size_t at) const { return U16(Table(tag).first + at); }

  unsigned UnitsPerEm() const { return U16("head", 18); }

  // The glyph of a character through the Windows Unicode format 4 subtable.
  unsigned Glyph(char16_t c) const {
    const std::size_t cmap = Table("cmap").first;
    for (unsigned i = 0; i < U16(cmap + 2); ++i) {
      if (U16(cmap + 4 + 8 * i) != 3 || U16(cmap + 6 + 8 * i) != 1) continue;
      const std::size_t t = cmap + U32(cmap + 8 + 8 * i);
      const unsigned segX2 = U16(t + 6);
      for (unsigned s = 0; s < segX2; s += 2) {
        const unsigned end = U16(t + 14 + s), start = U16(t + 16 + segX2 + s);
        if (c < start || c > end) continue;
        const unsigned delta = U16(t + 16 + 2 * segX2 + s);
        const std::size_t rangeAt = t + 16 + 3 * segX2 + s;
        if (U16(rangeAt) == 0) return (c + delta) & 0xFFFF;
        const unsigned g = U16(rangeAt + U16(rangeAt) + 2 * (c - start));
        return g == 0 ? 0 : (g + delta) & 0xFFFF;
      }
    }
    return 0;
  }

  unsigned Advance(unsigned glyph) const {
    const unsigned metrics = U16("hhea", 34);
    return U16(Table("hmtx").first + 4 * (glyph < metrics ? glyph : metrics - 1));
  }

  // The glyph's contours as stored (simple glyphs only) and its box (xMin, yMin, xMax, yMax).
  std::vector<std::vector<ContourPoint>> Contours(unsigned glyph, int box[4] = nullptr) const {
    const bool longOffsets = S16("head", 50) != 0;
    const std::size_t loca = Table("loca").first, glyf = Table("glyf").first;
    const std::size_t start = longOffsets ? U32(loca + 4 * glyph) : 2 * U16(loca + 2 * glyph);
    const std::size_t end = longOffsets ? U32(loca + 4 * glyph + 4) : 2 * U16(loca + 2 * glyph + 2);
    std::vector<std::vector<ContourPoint>> contours;
    if (end == start) return contours;
    const std::size_t g = glyf + start;
    const int count = S16(g);
    if (count < 0) throw std::runtime_error("composite glyph");
    if (box)
      for (int i = 0; i < 4; ++i) box[i] = S16(g + 2 + 2 * i);
    std::vector<unsigned> ends;
    for (int i = 0; i < count; ++i) ends.push_back(U16(g + 10 + 2 * i));
    const std::size_t points = ends.empty() ? 0 : ends.back() + 1;
    std::size_t at = g + 10 + 2 * count;
    at += 2 + U16(at);  // instructions
    std::vector<uint8_t> flags;
    while (flags.size() < points) {
      const uint8_t f = bytes_.at(at++);
      flags.push_back(f);
      if (f & 8)
        for (unsigned r = bytes_.at(at++); r > 0; --r) flags.push_back(f);
    }
    std::vector<int> xs, ys;
    for (int axis = 0; axis < 2; ++axis) {
      const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
      int value = 0;
      for (std::size_t i = 0; i < points; ++i) {
        if (flags[i] & shortBit) {
          const int d = bytes_.at(at++);
          value += (flags[i] & sameBit) ? d : -d;
        } else if (!(flags[i] & sameBit)) {
          value += S16(at);
          at += 2;
        }
        (axis == 0 ? xs : ys).push_back(value);
      }
    }
    std::size_t first = 0;
    for (unsigned last : ends) {
      contours.emplace_back();
      for (std::size_t i = first; i <= last; ++i) contours.back().push_back({xs[i], ys[i], (flags[i] & 1) != 0});
      first = last + 1;
    }
    return contours;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace font_tests
