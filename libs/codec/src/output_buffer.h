#pragma once

// The growable output of the escaping codecs: a block on the C heap that grows by at least a
// fixed step (and by half its size once large, so long outputs stay linear), handed over whole
// when the codec finishes and freed when it fails.
#include <cstddef>
#include <cstring>

#include "heap_block.h"

namespace qelcodec {

class OutputBuffer {
 public:
  explicit OutputBuffer(std::size_t step) : step_(step) {}

  // Makes room for `capacity` units in all, so the appends up to it do not reallocate.
  void Reserve(std::size_t capacity) {
    if (capacity > capacity_) Reallocate(capacity);
  }

  // Room for `count` more units at the end; the caller writes them all.
  char* Extend(std::size_t count) {
    const std::size_t needed = size_ + count;
    if (needed > capacity_) Grow(needed);
    char* at = block_.get() + size_;
    size_ = needed;
    return at;
  }

  void Append(const char* data, std::size_t count) {
    if (count != 0) std::memcpy(Extend(count), data, count);
  }

  std::size_t size() const { return size_; }

  // Hands the content over as it is (no terminator).
  void HandOverBytes(char** output, DWORD* outputLength) {
    CheckOutputLength(size_);
    if (!block_) Reallocate(1);
    HandOver(std::move(block_), size_, output, outputLength);
  }

  // Hands the content over followed by one zero byte that the length does not count.
  void HandOverText(char** output, DWORD* outputLength) {
    CheckOutputLength(size_);
    *Extend(1) = '\0';
    HandOver(std::move(block_), size_ - 1, output, outputLength);
  }

 private:
  void Grow(std::size_t needed) {
    CheckOutputLength(needed);
    std::size_t capacity = capacity_ + step_;
    if (capacity < capacity_ + capacity_ / 2) capacity = capacity_ + capacity_ / 2;
    Reallocate(capacity < needed ? needed : capacity);
  }

  void Reallocate(std::size_t capacity) {
    void* grown = std::realloc(block_.get(), capacity);
    if (grown == nullptr) throw std::bad_alloc();
    (void)block_.release();
    block_.reset(static_cast<char*>(grown));
    capacity_ = capacity;
  }

  HeapBlock<char> block_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t step_;
};

}  // namespace qelcodec
