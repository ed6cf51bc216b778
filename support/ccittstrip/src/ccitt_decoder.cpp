#include "ccittstrip/ccitt_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace ccittstrip {
namespace {

// The T.4 run-length codes, written first bit first.
struct Code {
  const char* bits;
  int run;
};

constexpr Code kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr Code kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// The extended make-up codes, shared by both colours.
constexpr Code kSharedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

constexpr int kLookupBits = 13;  // the longest code
constexpr int kRunEol = -1, kRunFill = -2;

struct Entry {
  std::int8_t length = 0;  // 0: no such code
  std::int16_t run = 0;    // a run, kRunEol or kRunFill
};
using Table = std::array<Entry, 1u << kLookupBits>;

// Every index whose low bits are the code (first bit lowest) gets the entry.
void Enter(Table& table, const char* bits, int run) {
  const int length = static_cast<int>(std::strlen(bits));
  unsigned code = 0;
  for (int i = 0; i < length; ++i)
    if (bits[i] == '1') code |= 1u << i;
  for (unsigned high = 0; high < (1u << (kLookupBits - length)); ++high)
    table[code | (high << length)] = Entry{static_cast<std::int8_t>(length), static_cast<std::int16_t>(run)};
}

Table BuildTable(const Code* codes, std::size_t count) {
  Table table{};
  for (std::size_t i = 0; i < count; ++i) Enter(table, codes[i].bits, codes[i].run);
  for (const Code& code : kSharedCodes) Enter(table, code.bits, code.run);
  Enter(table, "000000000001", kRunEol);
  Enter(table, "000000000000", kRunFill);
  return table;
}

const Table& WhiteTable() {
  static const Table table = BuildTable(kWhiteCodes, std::size(kWhiteCodes));
  return table;
}
const Table& BlackTable() {
  static const Table table = BuildTable(kBlackCodes, std::size(kBlackCodes));
  return table;
}

constexpr std::uint8_t Reverse(std::uint8_t b) {
  b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = Reverse(static_cast<std::uint8_t>(i));
  return table;
}();

// The first pixel at or right of `from` whose colour is not `white`, or the width. Runs of the
// colour are skipped eight bytes at a time.
std::uint32_t NextChange(const std::uint8_t* row, std::uint32_t from, bool white, std::uint32_t width) {
  static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
  if (from >= width) return width;
  const std::uint8_t flip = white ? 0xFF : 0x00;
  const std::uint32_t end = (width + 7) / 8;  // bytes that hold pixels
  std::uint32_t byte = from / 8;
  unsigned differing = static_cast<std::uint8_t>(row[byte] ^ flip) & (0xFFu >> (from % 8));
  if (differing == 0) {
    const std::uint64_t flipWord = white ? ~std::uint64_t{0} : 0;
    for (++byte; byte + 8 <= end; byte += 8) {
      std::uint64_t word;
      std::memcpy(&word, row + byte, 8);
      if ((word ^= flipWord) != 0) {
        byte += static_cast<std::uint32_t>(std::countr_zero(word)) / 8;
        break;
      }
    }
    while (byte < end && (differing = static_cast<std::uint8_t>(row[byte] ^ flip)) == 0) ++byte;
    if (byte >= end) return width;
  }
  const std::uint32_t at =
      byte * 8 + static_cast<std::uint32_t>(std::countl_zero(static_cast<std::uint8_t>(differing)));
  return std::min(at, width);
}

// The two-dimensional mode codes by their next seven bits (first bit lowest): the code's length
// and, for a vertical mode, the offset of a1 from b1.
struct ModeCode {
  enum Mode : std::int8_t { kBad, kPass, kHorizontal, kVertical } mode = kBad;
  std::int8_t length = 0;
  std::int8_t offset = 0;
};

constexpr std::array<ModeCode, 128> kModeCodes = [] {
  std::array<ModeCode, 128> table{};
  for (unsigned next = 1; next < 128; ++next) {
    const auto bit = [&](int i) { return ((next >> i) & 1) != 0; };
    switch (std::countr_zero(next)) {
      case 0:
        table[next] = {ModeCode::kVertical, 1, 0};
        break;
      case 1:
        table[next] = {ModeCode::kVertical, 3, static_cast<std::int8_t>(bit(2) ? 1 : -1)};
        break;
      case 2:
        table[next] = {ModeCode::kHorizontal, 3, 0};
        break;
      case 3:
        table[next] = {ModeCode::kPass, 4, 0};
        break;
      case 4:
        table[next] = {ModeCode::kVertical, 6, static_cast<std::int8_t>(bit(5) ? 2 : -2)};
        break;
      case 5:
        table[next] = {ModeCode::kVertical, 7, static_cast<std::int8_t>(bit(6) ? 3 : -3)};
        break;
      default:  // an extension or EOL: not read
        break;
    }
  }
  return table;
}();

// The pixels of a row where the colour changes, white to black first; their number.
std::size_t ListChanges(const std::uint8_t* row, std::uint32_t width, std::uint32_t* changes) {
  std::size_t count = 0;
  bool white = true;
  for (std::uint32_t at = NextChange(row, 0, true, width); at < width; at = NextChange(row, at, white, width)) {
    changes[count++] = at;
    white = !white;
  }
  return count;
}

// Reverses the bits of each byte of a word.
inline std::uint64_t ReverseBytes(std::uint64_t w) {
  w = (w >> 1 & 0x5555555555555555u) | (w & 0x5555555555555555u) << 1;
  w = (w >> 2 & 0x3333333333333333u) | (w & 0x3333333333333333u) << 2;
  return (w >> 4 & 0x0F0F0F0F0F0F0F0Fu) | (w & 0x0F0F0F0F0F0F0F0Fu) << 4;
}

}  // namespace

CcittDecoder::CcittDecoder(std::uint32_t width, std::uint32_t bytesPerRow, Mode mode, bool lsbFirst)
    : width_(width), bytesPerRow_(bytesPerRow), mode_(mode), lsbFirst_(lsbFirst) {
  if (width == 0 || width > kMaxWidth || bytesPerRow < (width + 7) / 8)
    throw std::invalid_argument("CCITT page width out of range");
  reference_.assign(bytesPerRow, 0xFF);
  referenceChanges_.resize(width + 2);
  rowChanges_.resize(width + 2);
}

bool CcittDecoder::Refill(int bits) {
  // The whole bytes that fit, read as one word where eight bytes are there. Bits beyond count_
  // stay zero.
  if (input_.size() - inputPos_ >= 8) {
    std::uint64_t word;
    std::memcpy(&word, input_.data() + inputPos_, 8);
    if (!lsbFirst_) word = ReverseBytes(word);
    const int whole = (63 - count_) >> 3;
    inputPos_ += static_cast<std::size_t>(whole);
    count_ += whole * 8;
    bits_ |= (word << (count_ - whole * 8)) & (~std::uint64_t{0} >> (64 - count_));
    if (count_ >= bits) return true;
  }
  while (count_ < bits) {
    if (inputPos_ == input_.size()) {
      if (remaining_ == 0) return false;
      input_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kInputChunk)));
      const std::size_t got = (*read_)(input_.data(), input_.size());
      input_.resize(got);
      inputPos_ = 0;
      remaining_ = got == 0 ? 0 : remaining_ - got;
      if (got == 0) return false;
    }
    while (count_ <= 56 && inputPos_ < input_.size()) {
      const std::uint8_t byte = input_[inputPos_++];
      bits_ |= static_cast<std::uint64_t>(lsbFirst_ ? byte : kReversed[byte]) << count_;
      count_ += 8;
    }
  }
  return true;
}

// The next code of the colour's table: its run, kEol (an EOL, or fill bits up to the one that
// ends an EOL), kInvalid (nothing consumed) or kEndOfData.
int CcittDecoder::ReadCode(bool white) {
  Fill(kLookupBits);
  if (count_ == 0) return kEndOfData;
  const Entry entry = (white ? WhiteTable() : BlackTable())[Peek() & ((1u << kLookupBits) - 1)];
  if (entry.length == 0) return kInvalid;
  if (entry.length > count_) return kEndOfData;
  Drop(entry.length);
  if (entry.run == kRunEol) return kEol;
  if (entry.run != kRunFill) return entry.run;
  // Fill: zeros up to the one that ends the EOL, looked for in every bit held.
  for (;;) {
    if (!Fill(1)) return kEndOfData;
    if (bits_ != 0) {
      Drop(std::countr_zero(bits_) + 1);
      return kEol;
    }
    Drop(count_);
  }
}

// One run of the colour with its make-up codes, or what ReadCode met instead.
int CcittDecoder::DecodeRun(bool white) {
  int total = 0;
  for (;;) {
    const int run = ReadCode(white);
    if (run < 0) return run;
    total += run;
    if (run < 64) return total;
    if (total > static_cast<int>(kMaxWidth)) return kInvalid;
  }
}

// The code that opens a T.4 row, read with the black table: kEol, kEndOfData, or kInvalid for any
// other code (consumed).
int CcittDecoder::ReadEol() {
  const int code = ReadCode(false);
  return code == kEol || code == kEndOfData ? code : kInvalid;
}

// Drops bits until eleven zeros (an EOL) are next; false at the end of the data.
bool CcittDecoder::Resynchronise() {
  for (;;) {
    if (!Fill(12)) return false;
    const std::uint32_t byte = Peek() & 0xFF;
    if (byte != 0) {
      Drop(std::countr_zero(byte) + 1);
      continue;
    }
    int zeros = 0;
    while (zeros < 3 && ((Peek() >> (8 + zeros)) & 1) == 0) ++zeros;
    if (zeros >= 3) return true;
    Drop(8 + zeros + 1);
  }
}

void CcittDecoder::EndReference() {
  referenceChanges_[referenceCount_] = width_;
  referenceChanges_[referenceCount_ + 1] = width_;
  referenceKnown_ = true;
}

void CcittDecoder::ChangeList::MarkBlack(std::uint32_t from, std::uint32_t to) {
  if (from >= to) return;
  // A run that starts where the last one ended extends it.
  if (count > 0 && changes[count - 1] == from)
    --count;
  else
    changes[count++] = from;
  if (to < width) changes[count++] = to;
}

void CcittDecoder::WriteRow(std::uint8_t* row) const {
  // The pixels go into 64-bit words, first pixel in the top bit, each written once; the bits of
  // the padding are white.
  const std::uint32_t* changes = rowChanges_.data();
  const std::size_t count = rowCount_;
  const std::uint32_t total = bytesPerRow_ * 8;
  std::uint64_t word = 0;  // the pixels from `base` on written so far
  std::uint32_t base = 0;
  const auto store = [&] {
    const std::uint64_t bytes = __builtin_bswap64(word);
    std::memcpy(row + base / 8, &bytes, 8);
    base += 64;
    word = 0;
  };
  const auto whiteRun = [&](std::uint32_t from, std::uint32_t to) {
    while (from - base >= 64) store();
    while (to - base >= 64) {
      word |= ~std::uint64_t{0} >> (from - base);
      store();
      from = base;
    }
    word |= (~std::uint64_t{0} >> (from - base)) & ~(~std::uint64_t{0} >> (to - base));
  };
  std::uint32_t from = 0;
  for (std::size_t i = 0;; i += 2) {
    whiteRun(from, i < count ? changes[i] : total);
    if (i >= count) break;
    from = i + 1 < count ? changes[i + 1] : width_;
  }
  if (base < total) {  // the last 32 bits of the row
    const std::uint64_t bytes = __builtin_bswap64(word);
    std::memcpy(row + base / 8, &bytes, 4);
  }
}

int CcittDecoder::DecodeRow1D() {
  ChangeList row{rowChanges_.data(), 0, width_};
  std::uint32_t a0 = 0;
  bool white = true;
  int result = kRowDone;
  while (a0 < width_) {
    const int run = DecodeRun(white);
    if (run < 0 || a0 + static_cast<std::uint32_t>(run) > width_) {
      result = run < 0 ? run : kInvalid;
      break;
    }
    if (!white) row.MarkBlack(a0, a0 + run);
    a0 += run;
    white = !white;
  }
  rowCount_ = row.count;
  return result;
}

int CcittDecoder::DecodeRow2D(const std::uint8_t* reference) {
  if (!referenceKnown_) {
    referenceCount_ = ListChanges(reference, width_, referenceChanges_.data());
    EndReference();
  }
  // The list ends with two changes at the width, so b1 and b2 are read without a bound check.
  const std::uint32_t* changes = referenceChanges_.data();
  const std::size_t referenceCount = referenceCount_;
  const std::uint32_t width = width_;
  // The row's changes and the bits held stay in locals while the row decodes (a store to the
  // list could otherwise be any member); the members have them at every call and return.
  ChangeList row{rowChanges_.data(), 0, width};
  std::uint64_t bits = bits_;
  int count = count_;
  const auto store = [&] {
    bits_ = bits;
    count_ = count;
  };
  const auto load = [&] {
    bits = bits_;
    count = count_;
  };
  const auto leave = [&](int result) {
    store();
    rowCount_ = row.count;
    return result;
  };
  std::size_t passed = 0;  // the reference's changes at or left of a0
  std::uint32_t a0 = 0;
  bool white = true;
  // a0 as the changes are compared with it: before the row's first code a0 lies left of the
  // row, so a change at 0 is right of it; after it not, even when a0 is back at 0.
  std::int64_t left = -1;
  while (a0 < width) {
    while (changes[passed] <= left) ++passed;
    // b1: the first change of the reference right of a0 to the colour opposite a0's (white to
    // black at even places). b2 is the change after b1.
    const std::size_t b1At = passed + ((passed ^ (white ? 0 : 1)) & 1);
    // A coder writes no empty run but the first white one of a row that starts black and, in
    // horizontal mode, the second one of a pair that reaches the row's end.
    const bool emptyRunFits = left < 0;
    const std::uint32_t b1 = changes[std::min(b1At, referenceCount)];
    const std::uint32_t b2 = changes[std::min(b1At + 1, referenceCount)];

    // The mode code. Near the end of the data the bits beyond count_ are zero, so a code that
    // needs more bits than are left is cut short.
    if (count < 7) {
      store();
      Refill(7);
      load();
    }
    if (count == 0) return leave(kEndOfData);
    const std::uint32_t next = static_cast<std::uint32_t>(bits) & 0x7F;
    const ModeCode code = kModeCodes[next];
    if (count < 7 && (next == 0 || code.length > count)) return leave(kEndOfData);
    if (code.mode == ModeCode::kBad) return leave(kInvalid);
    bits >>= code.length;
    count -= code.length;

    if (code.mode == ModeCode::kPass) {
      // A coder passes only a b2 left of a1, so never with b1 past the reference's changes.
      if (strict_ && b1At > referenceCount) return leave(kInvalid);
      if (!white) row.MarkBlack(a0, b2);
      a0 = b2;
    } else if (code.mode == ModeCode::kHorizontal) {
      store();
      const int r1 = DecodeRun(white);
      const int r2 = r1 < 0 ? r1 : DecodeRun(!white);
      load();
      if (r2 < 0) return leave(kInvalid);
      const std::uint32_t a1 = a0 + r1, a2 = a1 + r2;
      if (a2 > width || (strict_ && ((r1 == 0 && !emptyRunFits) || (r2 == 0 && a2 < width)))) return leave(kInvalid);
      if (white)
        row.MarkBlack(a1, a2);
      else
        row.MarkBlack(a0, a1);
      a0 = a2;
    } else {
      const std::int64_t a1 = static_cast<std::int64_t>(b1) + code.offset;
      if (a1 > width || a1 < a0 || (strict_ && a1 == a0 && !emptyRunFits)) return leave(kInvalid);
      if (!white) row.MarkBlack(a0, static_cast<std::uint32_t>(a1));
      a0 = static_cast<std::uint32_t>(a1);
      white = !white;
    }
    left = a0;
  }
  return leave(kRowDone);
}

void CcittDecoder::RowEnded(int result) {
  // Any other row's changes are read from its pixels when needed.
  referenceKnown_ = false;
  if (result == kRowDone) {
    std::swap(referenceChanges_, rowChanges_);
    referenceCount_ = rowCount_;
    EndReference();
  }
}

bool CcittDecoder::DecodeBlock(std::uint8_t* rows, std::size_t rowCount) {
  // Rows from `first` on stay white.
  const auto stop = [&](std::size_t first) {
    std::memset(rows + first * bytesPerRow_, 0xFF, (rowCount - first) * bytesPerRow_);
    return false;
  };
  referenceKnown_ = false;
  for (std::size_t r = 0; r < rowCount; ++r) {
    std::uint8_t* row = rows + r * bytesPerRow_;
    const std::uint8_t* previous = r == 0 ? reference_.data() : row - bytesPerRow_;
    int result;
    if (mode_ == Mode::Mmr) {
      result = DecodeRow2D(previous);
      WriteRow(row);
      RowEnded(result);
      if (result != kRowDone) return stop(r + 1);
      continue;
    }
    const int opening = ReadEol();
    if (opening == kEndOfData) return stop(r);
    if (opening != kEol) {
      damaged_ = true;
      std::memset(row, 0xFF, bytesPerRow_);
      RowEnded(kInvalid);
      continue;
    }
    bool twoDimensional = false;
    if (mode_ == Mode::Mr) {
      if (!Fill(1)) return stop(r);
      twoDimensional = (Peek() & 1) == 0;
      Drop(1);
    }
    result = twoDimensional ? DecodeRow2D(previous) : DecodeRow1D();
    WriteRow(row);
    RowEnded(result);
    if (result == kEndOfData || result == kEol) return stop(r + 1);
    if (result == kInvalid) {
      damaged_ = true;
      if (!Resynchronise()) return stop(r + 1);
      std::memcpy(row, previous, bytesPerRow_);
    }
  }
  return true;
}

void CcittDecoder::BeginStrip(std::uint64_t byteCount, const Reader* read) {
  read_ = read;
  remaining_ = byteCount;
  input_.clear();
  inputPos_ = 0;
  bits_ = 0;
  count_ = 0;
  damaged_ = false;
}

void CcittDecoder::DecodeStrip(std::uint64_t byteCount, std::uint32_t rows, const Reader& read, const BlockSink& sink) {
  BeginStrip(byteCount, &read);
  const std::size_t blockRows = std::max<std::size_t>(1, kBlockBytes / bytesPerRow_);
  std::vector<std::uint8_t> block;
  for (std::uint32_t done = 0; done < rows;) {
    const std::size_t count = std::min<std::size_t>(blockRows, rows - done);
    block.resize(count * bytesPerRow_);  // DecodeBlock writes every row
    if (!DecodeBlock(block.data(), count)) damaged_ = true;
    sink(block.data(), count);
    std::memcpy(reference_.data(), block.data() + (count - 1) * bytesPerRow_, bytesPerRow_);
    done += static_cast<std::uint32_t>(count);
  }
  read_ = nullptr;
}

bool CcittDecoder::CheckStrip(std::span<const std::uint8_t> strip, std::uint32_t rows) {
  if (mode_ != Mode::Mmr) throw std::logic_error("only T.6 strips are checked");
  // The whole strip is the input, then zeros enough for the longest code; nothing is read.
  BeginStrip(0, nullptr);
  input_.assign(strip.begin(), strip.end());
  input_.resize(strip.size() + (kLookupBits + 7) / 8, 0);
  strict_ = true;
  referenceCount_ = 0;  // a white row
  EndReference();
  bool whole = true;
  for (std::uint32_t r = 0; r < rows && whole; ++r) {
    whole = DecodeRow2D(nullptr) == kRowDone;
    if (whole) RowEnded(kRowDone);
  }
  strict_ = false;
  return whole;
}

}  // namespace ccittstrip
