/*
 * Lets libtiff read and write a TIFF held in a std::string. Open gives libtiff the object's own
 * address as client data, and the static callbacks cast it back to work on the bytes through one
 * shared position. The object must therefore stay at its address and outlive the handle. Messages
 * go to per-handle handlers that store the text until a caller asks for it.
 */
#pragma once

// A TIFF file in memory for libtiff's client procedures, shared by the page decoder of received
// jobs and the scan box's page maker. Keeps libtiff's last error and warning.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "devicesim/page_image.h"

namespace devicesim {

// A TIFF in memory for libtiff's client procedures; keeps libtiff's last error message.
class MemoryTiff {
 public:
  explicit MemoryTiff(std::string bytes) : bytes_(std::move(bytes)) {}

  // Returns null when libtiff refuses the data, with the reason left in Error(). The caller owns
  // the handle and has to close it.
  TIFF* Open(const char* mode, const PageLimits& limits) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) throw PageDecodeError("out of memory");
    // Allows one allocation of a full page plus 1 MiB, so sizes claimed in a file cannot make
    // libtiff request more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limits.maxPageBytes + (1u << 20)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, &MemoryTiff::KeepError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &MemoryTiff::KeepWarning, this);
    // "m" turns off memory mapping, so "r" becomes "rm" and all input passes through Read.
    const std::string fullMode = std::string(mode) + "m";
    TIFF* tiff =
        TIFFClientOpenExt("job", fullMode.c_str(), this, &Read, &Write, &Seek, &Close, &Size, &Map, &Unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
  }
  const std::string& Bytes() const { return bytes_; }
  // A warning while decoding rows (data that ends early, a bad line) makes the page unreadable.
  std::string TakeWarning() { return std::exchange(warning_, std::string()); }
  std::string Error() const { return error_.empty() ? "malformed TIFF data" : error_; }

 private:
  static MemoryTiff& Of(thandle_t h) { return *static_cast<MemoryTiff*>(h); }
  static int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<MemoryTiff*>(user)->error_ = text;
    return 1;
  }
  static int KeepWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<MemoryTiff*>(user)->warning_ = text;
    return 1;
  }
  static tmsize_t Read(thandle_t h, void* buffer, tmsize_t count) {
    MemoryTiff& m = Of(h);
    if (count < 0) return -1;
    // Seek may leave the position past the end. Reading there gives 0 bytes instead of letting the
    // subtraction wrap.
    const std::size_t available = m.position_ < m.bytes_.size() ? m.bytes_.size() - m.position_ : 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), available);
    if (n > 0) std::memcpy(buffer, m.bytes_.data() + m.position_, n);
    m.position_ += n;
    return static_cast<tmsize_t>(n);
  }
  static tmsize_t Write(thandle_t h, void* buffer, tmsize_t count) {
    MemoryTiff& m = Of(h);
    if (count < 0) return -1;
    const std::size_t n = static_cast<std::size_t>(count);
    // Grows only when the write passes the end, so libtiff can go back and patch earlier bytes.
    // With 8 bytes held, writing 4 at position 12 gives 16 bytes, of which 8 to 11 are zero.
    if (m.position_ + n > m.bytes_.size()) m.bytes_.resize(m.position_ + n);
    if (n > 0) std::memcpy(m.bytes_.data() + m.position_, buffer, n);
    m.position_ += n;
    return count;
  }
  static toff_t Seek(thandle_t h, toff_t offset, int whence) {
    MemoryTiff& m = Of(h);
    const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position_ : m.bytes_.size();
    // A negative offset arrives as a huge unsigned number and wraps back: 100 plus (2^64 - 4) is
    // 96. A result below zero stays huge and is refused by the next check.
    const std::uint64_t target = base + offset;
    if (target > (std::uint64_t{1} << 32)) return static_cast<toff_t>(-1);
    m.position_ = static_cast<std::size_t>(target);
    return target;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return Of(h).bytes_.size(); }
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}

  std::string bytes_;
  std::size_t position_ = 0;
  std::string error_;
  std::string warning_;
};

// TIFFClose may still write to a handle opened for writing, so declare the MemoryTiff before its
// TiffPtr.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

}  // namespace devicesim
