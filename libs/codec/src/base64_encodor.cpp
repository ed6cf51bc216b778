#include "base64_encodor.h"

#include <array>
#include <cstring>

#include "output_buffer.h"

namespace qelcodec {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kStep = 512;

// The two characters of every 12-bit value, so a group of three bytes takes two look-ups.
constexpr std::array<char, 2 * 4096> MakePairs() {
  std::array<char, 2 * 4096> pairs{};
  for (unsigned v = 0; v < 4096; ++v) {
    pairs[2 * v] = kAlphabet[v >> 6];
    pairs[2 * v + 1] = kAlphabet[v & 0x3F];
  }
  return pairs;
}
constexpr std::array<char, 2 * 4096> kPairs = MakePairs();

}  // namespace

struct Base64Encodor::PImpl {
  OutputBuffer output{kStep};
  const BYTE* input;
  std::size_t length;
  std::uint32_t accumulator = 0;  // the bytes of an unfinished group, most significant first
  unsigned count = 0;             // bytes in the accumulator, 0 to 3

  // Emits `characters` characters of the accumulator, six bits at a time from bit 18 down.
  void Emit(char* at, unsigned characters) const {
    for (unsigned i = 0; i < characters; ++i) at[i] = kAlphabet[(accumulator >> (18 - 6 * i)) & 0x3F];
  }
};

Base64Encodor::Base64Encodor(const BYTE* input, std::size_t length) : pImpl_(std::make_shared<PImpl>()) {
  pImpl_->input = input;
  pImpl_->length = length;
}

void Base64Encodor::Encode(char** output, DWORD* outputLength) {
  PImpl& p = *pImpl_;
  const std::size_t groups = p.length / 3;
  const std::size_t tail = p.length % 3;
  if (groups > kMaxOutputLength / 4 - (tail != 0)) throw std::length_error("Base64 text too long");
  char* out = p.output.Extend(4 * (groups + (tail != 0)));

  const BYTE* in = p.input;
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    std::memcpy(out, &kPairs[2 * (v >> 12)], 2);
    std::memcpy(out + 2, &kPairs[2 * (v & 0xFFF)], 2);
  }

  // One or two bytes left: shift in zero bits for the missing bytes, emit count + 1 characters
  // and pad the group to four with "=".
  for (std::size_t i = 0; i < tail; ++i) {
    p.accumulator = (p.accumulator << 8) | in[i];
    ++p.count;
  }
  if (p.count != 0) {
    p.accumulator <<= 8 * (3 - p.count);
    p.Emit(out, p.count + 1);
    std::memset(out + p.count + 1, '=', 3 - p.count);
    p.accumulator = 0;
    p.count = 0;
  }
  p.output.HandOverBytes(output, outputLength);
}

}  // namespace qelcodec
