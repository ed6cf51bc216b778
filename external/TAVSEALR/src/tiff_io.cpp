/*
 * Connects libtiff's client procedures to a TiffIo object. Open passes the object itself as the
 * client handle, and the free procedures cast it back and call its virtual methods. CallbackIo
 * turns these calls into the caller's seek, read and write callbacks, while StripIo tracks a
 * position and size of its own and passes on just the bytes written while forwarding is on. The
 * object must stay in place until the TIFF is closed.
 */
#include "tiff_io.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <limits>

namespace tavsealr {

// Keeps the latest message, cut to 511 characters, in place of the one before. Returning 1 tells
// libtiff that the message is dealt with, so its global handler is not called.
int KeepTiffMessage(TIFF*, void* user, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  auto* io = static_cast<TiffIo*>(user);
  io->lastError_ = std::string(module ? module : "libtiff") + ": " + text;
  return 1;
}

namespace {

TiffIo& IoOf(thandle_t handle) { return *static_cast<TiffIo*>(handle); }

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count) { return IoOf(h).Read(buffer, count); }
tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t count) { return IoOf(h).Write(buffer, count); }
toff_t SeekProc(thandle_t h, toff_t offset, int whence) { return IoOf(h).Seek(offset, whence); }
int CloseProc(thandle_t) { return 0; }  // the file belongs to the caller
toff_t SizeProc(thandle_t h) { return IoOf(h).Size(); }
// Returning 0 tells libtiff that the file cannot be mapped.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

constexpr toff_t kSeekFailed = static_cast<toff_t>(-1);

}  // namespace

TIFF* TiffIo::Open(const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffMessage, this);
  // Warnings are dropped here and do not reach lastError_.
  TIFFOpenOptionsSetWarningHandlerExtR(
      options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
  const std::string fullMode = std::string(mode) + "m";  // never map the file
  // libtiff reads the header where the file stands: an existing file is read from its start.
  if (mode[0] != 'w' && Seek(0, SEEK_SET) != 0) {
    TIFFOpenOptionsFree(options);
    return nullptr;
  }
  TIFF* tiff = TIFFClientOpenExt("page", fullMode.c_str(), this, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                 MapProc, UnmapProc, options);
  // libtiff has copied the options by now, so they are freed whether the open succeeded or not.
  TIFFOpenOptionsFree(options);
  return tiff;
}

tmsize_t CallbackIo::Read(void* buffer, tmsize_t count) {
  // The read callback fails unless it can move all bytes asked for, so the request is first cut to
  // what is left: at position 100 of a 150-byte file, a read of 1024 becomes one of 50. Finding
  // the end moves the file, hence the seek back.
  const LONGLONG position = seek_(file_, 0, TAVSEALR_FILE_CURRENT);
  const LONGLONG end = seek_(file_, 0, TAVSEALR_FILE_END);
  if (position < 0 || end < 0 || seek_(file_, position, TAVSEALR_FILE_BEGIN) != position) return -1;
  const LONGLONG available = end - position;
  const LONGLONG wanted = count < available ? count : available;
  if (wanted <= 0) return 0;
  if (wanted > std::numeric_limits<DWORD>::max()) return -1;
  return read_(file_, buffer, static_cast<DWORD>(wanted)) ? static_cast<tmsize_t>(wanted) : -1;
}

tmsize_t CallbackIo::Write(const void* buffer, tmsize_t count) {
  // The callback takes a DWORD count; a larger one is refused instead of being cut short by the
  // cast.
  if (count < 0 || static_cast<std::uint64_t>(count) > std::numeric_limits<DWORD>::max()) return -1;
  return write_(file_, buffer, static_cast<DWORD>(count)) ? count : -1;
}

toff_t CallbackIo::Seek(toff_t offset, int whence) {
  const DWORD method = whence == SEEK_SET   ? TAVSEALR_FILE_BEGIN
                       : whence == SEEK_CUR ? TAVSEALR_FILE_CURRENT
                                            : TAVSEALR_FILE_END;
  // The cast to a signed type turns libtiff's wrapped offsets back into negative distances.
  const LONGLONG result = seek_(file_, static_cast<LONGLONG>(offset), method);
  return result < 0 ? kSeekFailed : static_cast<toff_t>(result);
}

toff_t CallbackIo::Size() {
  const LONGLONG position = seek_(file_, 0, TAVSEALR_FILE_CURRENT);
  const LONGLONG end = seek_(file_, 0, TAVSEALR_FILE_END);
  if (position < 0 || end < 0) return 0;
  // Measuring left the file at its end; libtiff and the caller expect the position unchanged.
  seek_(file_, position, TAVSEALR_FILE_BEGIN);
  return static_cast<toff_t>(end);
}

tmsize_t StripIo::Read(void*, tmsize_t count) { return count == 0 ? 0 : -1; }  // nothing to read back

tmsize_t StripIo::Write(const void* buffer, tmsize_t count) {
  if (count < 0 || static_cast<std::uint64_t>(count) > std::numeric_limits<DWORD>::max()) return -1;
  if (forwarding_) {
    // There is no seek callback here, so bytes can go out just in order: a write anywhere but at
    // the end fails. An empty write succeeds without calling the callback.
    if (position_ != size_ || (count > 0 && !write_(file_, buffer, static_cast<DWORD>(count)))) return -1;
    forwarded_ += static_cast<std::uint64_t>(count);
  }
  // Dropped bytes are counted as well, so offsets stay those of the whole TIFF and Forwarded can
  // compare them with the strip's offset.
  position_ += static_cast<std::uint64_t>(count);
  // Rewriting earlier bytes does not grow the file: 4 bytes at position 10 of 100 leave the size
  // at 100.
  size_ = std::max(size_, position_);
  return count;
}

toff_t StripIo::Seek(toff_t offset, int whence) {
  const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : size_;
  const std::uint64_t target = base + offset;  // libtiff passes negative offsets as wrapped values
  // Also catches a target before the start: position 5 with offset -10 wraps to a huge value and
  // is refused, leaving position_ as it was.
  if (target > (std::uint64_t{1} << 40)) return kSeekFailed;
  position_ = target;
  return target;
}

}  // namespace tavsealr
