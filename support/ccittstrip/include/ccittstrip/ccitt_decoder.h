#pragma once

// The decoder of ITU-T T.4 (one- and two-dimensional) and T.6 strips into 1-bit rows, most
// significant bit leftmost, 1 = white. Coding errors are not failures: an invalid row of a T.4
// strip repeats the row above and decoding resumes after the next EOL; in a T.6 strip, and at
// the end of the data, the rest of the block stays white. Only CheckStrip, which writes no rows,
// refuses them: it answers false.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ccittstrip {

class CcittDecoder {
 public:
  enum class Mode { Mh, Mr, Mmr };

  // Reads up to `bytes` bytes of the strip into `buffer`; the number read (0 at the end).
  using Reader = std::function<std::size_t(std::uint8_t* buffer, std::size_t bytes)>;
  using BlockSink = std::function<void(const std::uint8_t* rows, std::size_t rowCount)>;

  static constexpr std::uint32_t kMaxWidth = 7296;  // the reference row's 912 bytes
  static constexpr std::size_t kInputChunk = 1u << 20;
  static constexpr std::size_t kBlockBytes = 1u << 20;

  // `bytesPerRow` at least (width + 7) / 8; throws std::invalid_argument for a width of 0 or
  // beyond kMaxWidth. `lsbFirst`: FillOrder 2. The reference row starts white.
  CcittDecoder(std::uint32_t width, std::uint32_t bytesPerRow, Mode mode, bool lsbFirst);

  // Decodes `rows` rows from a strip of `byteCount` bytes, handing blocks of whole rows to
  // `sink`; always hands on exactly `rows` rows.
  void DecodeStrip(std::uint64_t byteCount, std::uint32_t rows, const Reader& read, const BlockSink& sink);
  // Whether the last strip was damaged: its data ended before its rows, or a row could not be
  // decoded (the rows handed on are what the decoder made of it).
  bool Damaged() const { return damaged_; }

  // Whether a T.6 strip (Mode::Mmr) codes `rows` whole rows, walked code by code without writing
  // a row. Refused: a code that is none, data ending before the last row, a row whose runs or
  // changes go past the width or stop short of it, and what no coder writes, on which readers
  // differ: an empty run (but the first white run of a row that starts black, and the second run
  // of a horizontal pair that reaches the row's end) and a pass with b1 past the reference's
  // changes. The data reads as if zeros followed it, so a last code cut short only by the end
  // still counts; nothing after the last row (EOFB or other bits) is read. The reference row
  // starts white. The strip is copied whole into the decoder's input.
  bool CheckStrip(std::span<const std::uint8_t> strip, std::uint32_t rows);

 private:
  enum Result : int { kRowDone = 0, kEndOfData = -1, kEol = -2, kInvalid = -3 };

  // Bits of the strip, first bit of the stream in the least significant position.
  bool Fill(int bits) { return count_ >= bits || Refill(bits); }
  bool Refill(int bits);
  std::uint32_t Peek() const { return static_cast<std::uint32_t>(bits_); }
  void Drop(int bits) {
    bits_ = bits >= 64 ? 0 : bits_ >> bits;
    count_ -= bits;
  }

  int ReadCode(bool white);
  int DecodeRun(bool white);
  int ReadEol();
  bool Resynchronise();
  // A row is decoded into its changes (MarkBlack notes a black run), then written out whole,
  // however far its decoding got. The list is held apart from the members while a row decodes.
  struct ChangeList {
    std::uint32_t* changes;
    std::size_t count;
    std::uint32_t width;
    void MarkBlack(std::uint32_t from, std::uint32_t to);
  };
  // Closes the reference's list with two changes at the width.
  void EndReference();
  int DecodeRow1D();
  int DecodeRow2D(const std::uint8_t* reference);
  void WriteRow(std::uint8_t* row) const;
  // Writes every row of the block; false when the block ended before its last row (the rest
  // stays white).
  bool DecodeBlock(std::uint8_t* rows, std::size_t rowCount);
  // Reads `byteCount` bytes through `read`, or none: then the input holds the strip.
  void BeginStrip(std::uint64_t byteCount, const Reader* read);
  // A row decoded whole becomes the next row's reference, changes and all.
  void RowEnded(int result);

  std::uint32_t width_;
  std::uint32_t bytesPerRow_;
  Mode mode_;
  bool lsbFirst_;
  std::vector<std::uint8_t> reference_;
  // The pixels where the colour changes (white to black first), of the reference row and of the
  // row being decoded. The reference's list is known after a row decoded whole; otherwise it is
  // read from the reference row's pixels when a two-dimensional row needs it.
  std::vector<std::uint32_t> referenceChanges_;
  std::size_t referenceCount_ = 0;
  bool referenceKnown_ = false;
  std::vector<std::uint32_t> rowChanges_;
  std::size_t rowCount_ = 0;

  const Reader* read_ = nullptr;
  std::uint64_t remaining_ = 0;  // strip bytes not yet read
  std::vector<std::uint8_t> input_;
  std::size_t inputPos_ = 0;
  std::uint64_t bits_ = 0;
  int count_ = 0;
  bool damaged_ = false;
  bool strict_ = false;  // while checking: codings no coder writes are refused
};

}  // namespace ccittstrip
