// The halftone screen record: the built-in screen and the check of a stored one.
#include <cstring>

#include "driverrecord/stored_records.h"

namespace driverrecord {
namespace {

// Threshold value by rank.
constexpr BYTE kToneCurve[256] = {
    254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 253, 253, 253, 253, 253, 252, 252,
    252, 252, 251, 251, 251, 251, 250, 250, 250, 250, 249, 249, 249, 248, 248, 248, 247, 247, 247, 247, 246, 246,
    246, 245, 245, 245, 244, 244, 243, 242, 241, 241, 240, 239, 238, 237, 236, 235, 234, 234, 233, 232, 231, 230,
    229, 228, 227, 226, 225, 224, 223, 223, 222, 221, 220, 219, 218, 217, 216, 215, 214, 213, 212, 212, 211, 210,
    209, 208, 207, 206, 205, 205, 204, 203, 202, 201, 199, 198, 196, 195, 193, 192, 191, 189, 188, 186, 185, 183,
    182, 180, 179, 178, 176, 175, 173, 172, 170, 169, 168, 166, 165, 163, 162, 160, 159, 157, 156, 154, 153, 151,
    150, 148, 147, 145, 144, 142, 140, 139, 137, 136, 134, 133, 131, 129, 128, 126, 125, 123, 121, 120, 118, 117,
    115, 113, 112, 110, 109, 107, 104, 101, 98,  95,  91,  88,  85,  82,  79,  76,  73,  70,  66,  63,  60,  57,
    56,  54,  53,  51,  50,  48,  47,  46,  44,  43,  41,  40,  38,  37,  35,  34,  33,  33,  32,  32,  31,  31,
    30,  30,  29,  28,  28,  27,  27,  26,  26,  25,  24,  23,  22,  21,  20,  19,  18,  18,  17,  16,  15,  14,
    13,  12,  11,  10,  10,  9,   9,   8,   8,   7,   7,   6,   5,   5,   4,   4,   3,   3,   2,   2,   2,   2,
    2,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   4,
};

// Rank of each cell of the 16 x 16 matrix, row by row.
constexpr BYTE kCellRanks[256] = {
    144, 206, 78,  14,  46,  190, 169, 217, 157, 197, 69,  5,   37,  181, 166, 214, 48,  112, 142, 30,  94,  238,
    249, 109, 61,  125, 133, 21,  85,  229, 246, 96,  0,   32,  176, 174, 222, 146, 205, 77,  13,  45,  189, 165,
    213, 152, 192, 64,  16,  80,  224, 254, 98,  50,  114, 141, 29,  93,  237, 245, 104, 56,  120, 128, 160, 208,
    154, 194, 66,  2,   34,  178, 173, 221, 151, 200, 72,  8,   40,  184, 240, 106, 58,  122, 130, 18,  82,  226,
    253, 103, 55,  119, 136, 24,  88,  232, 202, 74,  10,  42,  186, 162, 210, 159, 199, 71,  7,   39,  183, 168,
    216, 147, 115, 138, 26,  90,  234, 242, 111, 63,  127, 135, 23,  87,  231, 248, 99,  51,  35,  179, 170, 218,
    148, 207, 79,  15,  47,  191, 167, 215, 155, 195, 67,  3,   83,  227, 250, 100, 52,  116, 143, 31,  95,  239,
    247, 107, 59,  123, 131, 19,  211, 156, 196, 68,  4,   36,  180, 175, 223, 145, 203, 75,  11,  43,  187, 163,
    108, 60,  124, 132, 20,  84,  228, 254, 97,  49,  113, 139, 27,  91,  235, 243, 76,  12,  44,  188, 164, 212,
    153, 193, 65,  1,   33,  177, 171, 219, 150, 204, 140, 28,  92,  236, 244, 105, 57,  121, 129, 17,  81,  225,
    251, 102, 54,  118, 182, 172, 220, 158, 201, 73,  9,   41,  185, 161, 209, 149, 198, 70,  6,   38,  230, 252,
    110, 62,  126, 137, 25,  89,  233, 241, 101, 53,  117, 134, 22,  86,
};

// Both tables have 256 entries, matching CellCount; with a width of 16 that makes 16 rows. The
// braces zero the reserved bytes, so the record has the same content byte for byte wherever it is
// stored.
DitherDefinition MakeBuiltIn() {
  DitherDefinition dither{};
  dither.CellCount = 256;
  std::memcpy(dither.ToneCurve, kToneCurve, sizeof kToneCurve);
  dither.MatrixWidth = 16;
  std::memcpy(dither.CellRanks, kCellRanks, sizeof kCellRanks);
  return dither;
}

}  // namespace

// Built once, on the first call, and kept until the process ends, so callers may hold on to the
// reference. Initialisation of a local static is thread-safe.
const DitherDefinition& BuiltInDitherDefinition() {
  static const DitherDefinition builtIn = MakeBuiltIn();
  return builtIn;
}

// CellCount may not exceed the 256 bytes of CellRanks, and the width must divide it so that the
// rows are whole: 256 cells at width 16 pass, 200 at width 16 leave 8 over and fail. A width above
// the cell count fails too, as the remainder is then the count itself. The width is tested before
// the division because a zero would fault there. Curve and rank values are not examined; a rank is
// a byte, so it cannot index beyond ToneCurve.
bool IsUsableDither(const DitherDefinition& dither) {
  return dither.CellCount >= 1 && dither.CellCount <= 256 && dither.MatrixWidth >= 1 &&
         dither.CellCount % dither.MatrixWidth == 0;
}

// Bytes after the first 518 are ignored. The record is copied out before its fields are read,
// since the bytes need not be aligned for a SHORT.
std::optional<DitherDefinition> ParseDitherBase(std::span<const BYTE> bytes) {
  if (bytes.size() < sizeof(DitherDefinition)) return std::nullopt;
  DitherDefinition dither;
  std::memcpy(&dither, bytes.data(), sizeof dither);
  if (!IsUsableDither(dither)) return std::nullopt;
  return dither;
}

// A missing value, a short one and an unusable one all end at the built-in screen, so callers need
// no error path. The result is a copy, independent of the stored bytes.
DitherDefinition DitherOrBuiltIn(const std::optional<std::vector<BYTE>>& stored) {
  if (stored) {
    if (const auto dither = ParseDitherBase(*stored)) return *dither;
  }
  return BuiltInDitherDefinition();
}

}  // namespace driverrecord
