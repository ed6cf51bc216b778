#pragma once

// Where libtiff reads and writes: the caller's file through its callbacks, or a memory block.
// Both hand libtiff the client procedures of TIFFClientOpen.
#include <tiffio.h>

#include <cstdint>
#include <string>

#include "tavsealr/tavsealr.h"

namespace tavsealr {

class TiffIo {
 public:
  virtual ~TiffIo() = default;
  virtual tmsize_t Read(void* buffer, tmsize_t count) = 0;
  virtual tmsize_t Write(const void* buffer, tmsize_t count) = 0;
  virtual toff_t Seek(toff_t offset, int whence) = 0;  // (toff_t)-1 on failure
  virtual toff_t Size() = 0;

  // Opens a TIFF on this I/O ("r", "w" or "a"); errors and warnings are kept in LastError(), not
  // printed. nullptr when libtiff refuses.
  TIFF* Open(const char* mode);
  const std::string& LastError() const { return lastError_; }

 private:
  std::string lastError_;
  friend int KeepTiffMessage(TIFF*, void*, const char*, const char*, va_list);
};

// The caller's file. Reads at the end of the file are cut to what it holds.
class CallbackIo final : public TiffIo {
 public:
  CallbackIo(SealrWriteProc write, SealrReadProc read, SealrSeekProc seek, HANDLE file)
      : write_(write), read_(read), seek_(seek), file_(file) {}
  tmsize_t Read(void* buffer, tmsize_t count) override;
  tmsize_t Write(const void* buffer, tmsize_t count) override;
  toff_t Seek(toff_t offset, int whence) override;
  toff_t Size() override;

 private:
  SealrWriteProc write_;
  SealrReadProc read_;
  SealrSeekProc seek_;
  HANDLE file_;
};

// A TIFF of which only the strip's bytes are kept: they go straight to the caller's file (through
// its write callback) as libtiff appends them, once forwarding is on. Everything else (header,
// directory) is counted and dropped. Forwarded bytes must come in order at the file's end, as
// libtiff appends a strip; anything else fails the write.
class StripIo final : public TiffIo {
 public:
  StripIo(SealrWriteProc write, HANDLE file) : write_(write), file_(file) {}
  tmsize_t Read(void* buffer, tmsize_t count) override;
  tmsize_t Write(const void* buffer, tmsize_t count) override;
  toff_t Seek(toff_t offset, int whence) override;
  toff_t Size() override { return size_; }

  // From here until Stop, appended bytes go to the caller's file.
  void Forward() {
    forwarding_ = true;
    forwardedFrom_ = size_;
  }
  void Stop() { forwarding_ = false; }
  // Whether the bytes forwarded are exactly the file's range [offset, offset + count).
  bool Forwarded(std::uint64_t offset, std::uint64_t count) const {
    return offset == forwardedFrom_ && count == forwarded_;
  }

 private:
  SealrWriteProc write_;
  HANDLE file_;
  std::uint64_t position_ = 0, size_ = 0;
  bool forwarding_ = false;
  std::uint64_t forwardedFrom_ = 0, forwarded_ = 0;
};

}  // namespace tavsealr
