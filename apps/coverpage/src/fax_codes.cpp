/*
 * Turns rows of one-bit pixels into fax codes. NextChange finds where the colour changes, and the
 * row coders turn the distances into codes, either as plain run lengths (PutMhRow) or relative to
 * the row above (PutMmrRow). Each code passes through BitWriter, which gathers bits into 16-bit
 * words and hands filled buffers to its flush callback. The caller writes the rows in order, then
 * the matching end codes, and calls Finish last, because up to 16 bits and a part-filled buffer
 * are still held until then.
 */
#include "fax_codes.h"

#include <array>
#include <bit>
#include <cstring>

namespace leafwright::fax {

namespace {

struct Code {
  std::uint16_t bits;  // as written on the line, first bit most significant
  std::uint8_t length;
};

// ITU-T T.4 terminating codes for runs 0 to 63.
constexpr std::array<Code, 64> kWhiteTerminating = {{
    {0b00110101, 8}, {0b000111, 6},   {0b0111, 4},     {0b1000, 4},     {0b1011, 4},     {0b1100, 4},
    {0b1110, 4},     {0b1111, 4},     {0b10011, 5},    {0b10100, 5},    {0b00111, 5},    {0b01000, 5},
    {0b001000, 6},   {0b000011, 6},   {0b110100, 6},   {0b110101, 6},   {0b101010, 6},   {0b101011, 6},
    {0b0100111, 7},  {0b0001100, 7},  {0b0001000, 7},  {0b0010111, 7},  {0b0000011, 7},  {0b0000100, 7},
    {0b0101000, 7},  {0b0101011, 7},  {0b0010011, 7},  {0b0100100, 7},  {0b0011000, 7},  {0b00000010, 8},
    {0b00000011, 8}, {0b00011010, 8}, {0b00011011, 8}, {0b00010010, 8}, {0b00010011, 8}, {0b00010100, 8},
    {0b00010101, 8}, {0b00010110, 8}, {0b00010111, 8}, {0b00101000, 8}, {0b00101001, 8}, {0b00101010, 8},
    {0b00101011, 8}, {0b00101100, 8}, {0b00101101, 8}, {0b00000100, 8}, {0b00000101, 8}, {0b00001010, 8},
    {0b00001011, 8}, {0b01010010, 8}, {0b01010011, 8}, {0b01010100, 8}, {0b01010101, 8}, {0b00100100, 8},
    {0b00100101, 8}, {0b01011000, 8}, {0b01011001, 8}, {0b01011010, 8}, {0b01011011, 8}, {0b01001010, 8},
    {0b01001011, 8}, {0b00110010, 8}, {0b00110011, 8}, {0b00110100, 8},
}};

// Indexed by run length like the white table, so the order of the entries is the data.
constexpr std::array<Code, 64> kBlackTerminating = {{
    {0b0000110111, 10},
    {0b010, 3},
    {0b11, 2},
    {0b10, 2},
    {0b011, 3},
    {0b0011, 4},
    {0b0010, 4},
    {0b00011, 5},
    {0b000101, 6},
    {0b000100, 6},
    {0b0000100, 7},
    {0b0000101, 7},
    {0b0000111, 7},
    {0b00000100, 8},
    {0b00000111, 8},
    {0b000011000, 9},
    {0b0000010111, 10},
    {0b0000011000, 10},
    {0b0000001000, 10},
    {0b00001100111, 11},
    {0b00001101000, 11},
    {0b00001101100, 11},
    {0b00000110111, 11},
    {0b00000101000, 11},
    {0b00000010111, 11},
    {0b00000011000, 11},
    {0b000011001010, 12},
    {0b000011001011, 12},
    {0b000011001100, 12},
    {0b000011001101, 12},
    {0b000001101000, 12},
    {0b000001101001, 12},
    {0b000001101010, 12},
    {0b000001101011, 12},
    {0b000011010010, 12},
    {0b000011010011, 12},
    {0b000011010100, 12},
    {0b000011010101, 12},
    {0b000011010110, 12},
    {0b000011010111, 12},
    {0b000001101100, 12},
    {0b000001101101, 12},
    {0b000011011010, 12},
    {0b000011011011, 12},
    {0b000001010100, 12},
    {0b000001010101, 12},
    {0b000001010110, 12},
    {0b000001010111, 12},
    {0b000001100100, 12},
    {0b000001100101, 12},
    {0b000001010010, 12},
    {0b000001010011, 12},
    {0b000000100100, 12},
    {0b000000110111, 12},
    {0b000000111000, 12},
    {0b000000100111, 12},
    {0b000000101000, 12},
    {0b000001011000, 12},
    {0b000001011001, 12},
    {0b000000101011, 12},
    {0b000000101100, 12},
    {0b000001011010, 12},
    {0b000001100110, 12},
    {0b000001100111, 12},
}};

// Make-up codes for 64 to 1728 (index run / 64 - 1).
constexpr std::array<Code, 27> kWhiteMakeUp = {{
    {0b11011, 5},     {0b10010, 5},     {0b010111, 6},    {0b0110111, 7},   {0b00110110, 8},  {0b00110111, 8},
    {0b01100100, 8},  {0b01100101, 8},  {0b01101000, 8},  {0b01100111, 8},  {0b011001100, 9}, {0b011001101, 9},
    {0b011010010, 9}, {0b011010011, 9}, {0b011010100, 9}, {0b011010101, 9}, {0b011010110, 9}, {0b011010111, 9},
    {0b011011000, 9}, {0b011011001, 9}, {0b011011010, 9}, {0b011011011, 9}, {0b010011000, 9}, {0b010011001, 9},
    {0b010011010, 9}, {0b011000, 6},    {0b010011011, 9},
}};

constexpr std::array<Code, 27> kBlackMakeUp = {{
    {0b0000001111, 10},    {0b000011001000, 12},  {0b000011001001, 12},  {0b000001011011, 12},  {0b000000110011, 12},
    {0b000000110100, 12},  {0b000000110101, 12},  {0b0000001101100, 13}, {0b0000001101101, 13}, {0b0000001001010, 13},
    {0b0000001001011, 13}, {0b0000001001100, 13}, {0b0000001001101, 13}, {0b0000001110010, 13}, {0b0000001110011, 13},
    {0b0000001110100, 13}, {0b0000001110101, 13}, {0b0000001110110, 13}, {0b0000001110111, 13}, {0b0000001010010, 13},
    {0b0000001010011, 13}, {0b0000001010100, 13}, {0b0000001010101, 13}, {0b0000001011010, 13}, {0b0000001011011, 13},
    {0b0000001100100, 13}, {0b0000001100101, 13},
}};

// Make-up codes of both colours for 1792 to 2560 (index (run - 1792) / 64).
constexpr std::array<Code, 13> kExtendedMakeUp = {{
    {0b00000001000, 11},
    {0b00000001100, 11},
    {0b00000001101, 11},
    {0b000000010010, 12},
    {0b000000010011, 12},
    {0b000000010100, 12},
    {0b000000010101, 12},
    {0b000000010110, 12},
    {0b000000010111, 12},
    {0b000000011100, 12},
    {0b000000011101, 12},
    {0b000000011110, 12},
    {0b000000011111, 12},
}};

constexpr Code kEndOfLine = {0b000000000001, 12};
// The 4 leading zeros make the code 16 bits long. Since PutMhRow pads each row to a byte, the next
// end-of-line code then also ends on a byte boundary.
constexpr Code kEndOfLineWithFill = {0b0000000000000001, 16};
constexpr Code kPass = {0b0001, 4};
constexpr Code kHorizontal = {0b001, 3};
// Vertical codes for a1 - b1 from -3 to +3.
constexpr std::array<Code, 7> kVertical = {{
    {0b0000010, 7},
    {0b000010, 6},
    {0b010, 3},
    {0b1, 1},
    {0b011, 3},
    {0b000011, 6},
    {0b0000011, 7},
}};

constexpr std::size_t kFlushBytes = 2048;

void Put(BitWriter& out, Code code) { out.PutLineOrder(code.bits, code.length); }

// Swaps neighbouring bits, then pairs, nibbles, bytes and halves, which reverses all 32.
constexpr std::uint32_t ReverseBits(std::uint32_t v) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  return (v >> 16) | (v << 16);
}

// Bit 7 of a byte is its leftmost pixel: x = 10 reads bit 5 of byte 1.
bool Pixel(const std::uint8_t* row, std::uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

}  // namespace

void BitWriter::PutLineOrder(std::uint32_t code, int length) {
  // The code's first bit goes to the accumulator's lowest free bit.
  const std::uint32_t reversed = ReverseBits(code) >> (32 - length);
  // At most 16 bits wait here before a call, 16 only after AlignToByte, so 32 more still fit in
  // the 64-bit accumulator.
  accumulator_ |= std::uint64_t{reversed} << bits_;
  bits_ += length;
  while (bits_ >= 16) StoreWord();
}

void BitWriter::StoreWord() {
  buffer_.push_back(static_cast<std::uint8_t>(accumulator_));
  buffer_.push_back(static_cast<std::uint8_t>(accumulator_ >> 8));
  accumulator_ >>= 16;
  // Finish may store a word with fewer than 16 bits. The accumulator is zero above bits_, so the
  // rest of that word is zero fill.
  bits_ = bits_ > 16 ? bits_ - 16 : 0;
  ++words_;
  if (buffer_.size() >= kFlushBytes) {
    // After the first failure flush_ is not called again, but the buffer is still emptied so it
    // cannot grow. The failure shows in Failed() and in the result of Finish().
    if (!failed_ && !flush_(buffer_)) failed_ = true;
    buffer_.clear();
  }
}

bool BitWriter::Finish() {
  // No more than 16 bits can be waiting, so one word is enough.
  if (bits_ > 0) StoreWord();
  if (!buffer_.empty()) {
    if (!failed_ && !flush_(buffer_)) failed_ = true;
    buffer_.clear();
  }
  return !failed_;
}

std::uint32_t NextChange(const std::uint8_t* row, std::uint32_t from, std::uint32_t width, bool black) {
  if (from >= width) return width;
  const std::uint8_t same = black ? 0xFF : 0x00;
  std::uint32_t index = from >> 3;
  const std::uint32_t end = (width + 7) >> 3;
  // Bits that differ from the colour become 1; the first of them is the change.
  const unsigned head = from & 7;
  if (head != 0) {
    // The shift drops the pixels left of `from`. Looking for the end of white from 3 in 11100111
    // gives 00111000, with two leading zeros, so the change is at 5.
    const auto differing = static_cast<std::uint8_t>(static_cast<std::uint8_t>(row[index] ^ same) << head);
    if (differing != 0) return std::min(width, from + std::countl_zero(differing));
    ++index;
  }
  // Skips eight bytes at a time while they are all of one colour. memcpy is used because the
  // address need not be aligned, and byte order does not matter since the word is only compared
  // with all ones or all zeros.
  while (index + 8 <= end) {
    std::uint64_t word;
    std::memcpy(&word, row + index, 8);
    if (word != (black ? ~std::uint64_t{0} : 0)) break;
    index += 8;
  }
  while (index < end && row[index] == same) ++index;
  if (index >= end) return width;
  const auto differing = static_cast<std::uint8_t>(row[index] ^ same);
  // Padding bits after the last pixel may differ from the colour, so the result is capped at the
  // width.
  return std::min(width, index * 8 + std::countl_zero(differing));
}

// A run of 5200 writes the 2560 code twice, leaving 80, then the make-up code for 64 and the
// terminating code for 16.
void PutRun(BitWriter& out, std::uint32_t run, bool black) {
  while (run >= 2560) {
    Put(out, kExtendedMakeUp.back());
    run -= 2560;
  }
  if (run >= 1792) {
    Put(out, kExtendedMakeUp[(run - 1792) / 64]);
    run %= 64;
  } else if (run >= 64) {
    Put(out, (black ? kBlackMakeUp : kWhiteMakeUp)[run / 64 - 1]);
    run %= 64;
  }
  // A terminating code is written even when nothing is left, so a run of exactly 64 ends with the
  // code for 0. The decoder needs it to know that the run is complete.
  Put(out, (black ? kBlackTerminating : kWhiteTerminating)[run]);
}

void PutMhRow(BitWriter& out, const std::uint8_t* row, std::uint32_t width) {
  Put(out, kEndOfLineWithFill);
  bool black = false;
  // Runs alternate from white; a row starting black opens with a white run of 0.
  for (std::uint32_t x = 0; x < width; black = !black) {
    const std::uint32_t next = NextChange(row, x, width, black);
    PutRun(out, next - x, black);
    x = next;
  }
  out.AlignToByte();
}

void PutMhEnd(BitWriter& out) {
  for (int i = 0; i < 3; ++i) Put(out, kEndOfLineWithFill);
}

// a0 is the position coded so far and `black` its colour; a1 is the next change on this row. b1
// and b2 are the next two changes on the reference row. Each pass picks one mode, moves a0 forward
// and finds a1 and b1 again. An all-white row under an all-white row has a1 = b1 = width and takes
// a single bit.
void PutMmrRow(BitWriter& out, const std::uint8_t* row, const std::uint8_t* reference, std::uint32_t width) {
  std::uint32_t a0 = 0;
  bool black = false;
  std::uint32_t a1 = NextChange(row, 0, width, false);
  std::uint32_t b1 = NextChange(reference, 0, width, false);
  for (;;) {
    const std::uint32_t b2 = b1 < width ? NextChange(reference, b1, width, Pixel(reference, b1)) : width;
    if (b2 < a1) {
      Put(out, kPass);
      // The reference run ends before this row changes, so a0 moves past it and the colour stays
      // the same.
      a0 = b2;
    } else if (const std::int64_t d = std::int64_t{a1} - b1; d >= -3 && d <= 3) {
      // With a1 = 12 and b1 = 10 the distance is 2, so entry 5 is written.
      Put(out, kVertical[static_cast<std::size_t>(d + 3)]);
      a0 = a1;
      black = !black;
    } else {
      // Too far for a vertical code: two whole runs are written. After two changes the colour is
      // the same again, so `black` is not flipped.
      const std::uint32_t a2 = a1 < width ? NextChange(row, a1, width, !black) : width;
      Put(out, kHorizontal);
      PutRun(out, a1 - a0, black);
      PutRun(out, a2 - a1, !black);
      a0 = a2;
    }
    if (a0 >= width) break;
    a1 = NextChange(row, a0, width, black);
    // b1: the first change on the reference row right of a0 to the colour opposite a0's.
    b1 = NextChange(reference, NextChange(reference, a0, width, !black), width, black);
  }
}

void PutMmrEnd(BitWriter& out) {
  Put(out, kEndOfLine);
  Put(out, kEndOfLine);
}

}  // namespace leafwright::fax
