#pragma once

// libtiff on a block of memory, for reading a page file and building the output file. Errors and
// warnings libtiff reports are kept (never printed); a reader that saw an error treats the file as
// damaged, and so does a decoder that warned (a strip whose data ended early).
// Single allocations inside libtiff are capped, so a hostile directory cannot make it take more
// than one page's worth.
#include <tiffio.h>

#include <string>

namespace pagecodec {

class MemoryTiff {
 public:
  // Reads `bytes` ("r") or writes into an empty block ("w"). Check Tiff() for null.
  MemoryTiff(std::string bytes, const char* mode);
  ~MemoryTiff();
  MemoryTiff(const MemoryTiff&) = delete;
  MemoryTiff& operator=(const MemoryTiff&) = delete;

  TIFF* Tiff() const { return tiff_; }
  bool Failed() const { return !errors_.empty(); }
  const std::string& Errors() const { return errors_; }
  const std::string& Warnings() const { return warnings_; }
  std::size_t WarningCount() const { return warningCount_; }
  // The file's bytes (read mode).
  const std::string& Bytes() const { return bytes_; }
  // Closes the TIFF (writing what is pending) and answers the bytes of the file.
  std::string Finish();

  // libtiff's client procedures and handlers.
  static tmsize_t ReadProc(thandle_t, void*, tmsize_t);
  static tmsize_t WriteProc(thandle_t, void*, tmsize_t);
  static toff_t SeekProc(thandle_t, toff_t, int);
  static toff_t SizeProc(thandle_t);
  static int CloseProc(thandle_t) { return 0; }
  static int KeepError(TIFF*, void*, const char*, const char*, va_list);
  static int KeepWarning(TIFF*, void*, const char*, const char*, va_list);

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  std::string errors_;
  std::string warnings_;
  std::size_t warningCount_ = 0;
  TIFF* tiff_ = nullptr;
};

}  // namespace pagecodec
