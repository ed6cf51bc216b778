#pragma once

// Where libtiff reads and writes: the caller's file through its callbacks, or a memory block.
// Both hand libtiff the client procedures of TIFFClientOpen.
#include <tiffio.h>

#include <string>
#include <vector>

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

// A growing block of memory.
class MemoryIo final : public TiffIo {
 public:
  MemoryIo() = default;
  explicit MemoryIo(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  tmsize_t Read(void* buffer, tmsize_t count) override;
  tmsize_t Write(const void* buffer, tmsize_t count) override;
  toff_t Seek(toff_t offset, int whence) override;
  toff_t Size() override { return bytes_.size(); }
  const std::vector<BYTE>& Bytes() const { return bytes_; }
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<BYTE> bytes_;
  std::size_t position_ = 0;
};

}  // namespace tavsealr
