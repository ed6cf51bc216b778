#pragma once

// Blocks handed over to callers: one allocation on the C heap, which QelCodecFree releases.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/types.h"

namespace qelcodec {

struct FreeOnHeap {
  void operator()(void* block) const { std::free(block); }
};

template <class T>
using HeapBlock = std::unique_ptr<T[], FreeOnHeap>;

// Largest length an output can report: lengths cross the exports as 32-bit values.
inline constexpr std::size_t kMaxOutputLength = 0xFFFFFFFEu;

// Throws std::length_error when `length` units cannot be reported to the caller.
inline void CheckOutputLength(std::size_t length) {
  if (length > kMaxOutputLength) throw std::length_error("output longer than 32-bit lengths");
}

// A block of `count` units (at least one is allocated); throws std::bad_alloc.
template <class T>
HeapBlock<T> AllocateBlock(std::size_t count) {
  if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
  void* block = std::malloc((count == 0 ? 1 : count) * sizeof(T));
  if (block == nullptr) throw std::bad_alloc();
  return HeapBlock<T>(static_cast<T*>(block));
}

// Hands `block` over to the caller with `length` units.
template <class T>
void HandOver(HeapBlock<T> block, std::size_t length, T** output, DWORD* outputLength) {
  CheckOutputLength(length);
  *output = block.release();
  *outputLength = static_cast<DWORD>(length);
}

// The arguments every export with the output convention needs: an input pointer unless the
// length is 0, and both output pointers. Throws std::invalid_argument otherwise.
inline void CheckArguments(const void* input, DWORD inputLength, const void* output, const DWORD* outputLength) {
  if ((input == nullptr && inputLength != 0) || output == nullptr || outputLength == nullptr)
    throw std::invalid_argument("null argument");
}

}  // namespace qelcodec
