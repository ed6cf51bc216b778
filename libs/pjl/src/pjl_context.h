#pragma once

// The PJL command context of the process's job: the last page values sent, the job's texts, the
// spool buffer and the caller's spool writer.
#include <cstddef>
#include <filesystem>
#include <string>

#include "tavpjlkit/tavpjlkit.h"

namespace pjlkit {

inline constexpr std::size_t kSpoolBufferBytes = 0x6400000;  // 100 MiB
inline constexpr std::size_t kDocumentNameLimit = 256;
inline constexpr std::size_t kPasswordLimit = 64;

enum Language { kPrinter = 0, kFax = 1, kTiffOutput = 2, kAlternative = 3 };

struct PjlContext {
  SHORT lastOrient = -1, lastPaper = -1, lastWidth = -1, lastHeight = -1, lastCasset = -1, lastPaperType = -1;
  std::u16string documentName;
  int language = kPrinter;
  int browser = 0;
  std::u16string userPassword;  // for the job digest; never logged
  int blockCount = 0;
  BYTE* spool = nullptr;
  std::size_t spoolUsed = 0;
  FAXPOOL fax{};
  SpoolWriteCallback spoolWrite = nullptr;
  LONG_PTR prtDev = 0;
};

// The context, or nullptr before InitPjlCmd / after EndPjlCmd.
PjlContext* Context();

// Appends bytes to the spool buffer (out_binary); false without a context.
bool OutBinary(const void* data, std::size_t size);
bool OutText(std::string_view text);
// Hands the buffer to the caller's spool writer (FlushPjlCmd); false without a context.
bool FlushPjlCmd();
// Flushes the buffer, then hands `data` to the spool writer; false without a context.
bool SpoolDirect(const void* data, std::size_t size);

// ReadFileSetPjlCmd: writes one data block from a file, its head and its bytes together.
struct DataBlock {
  bool written = false;    // false: the file could not be read (or no context); nothing was added
  std::size_t length = 0;  // the file's byte count (0 for an empty file, whose block is empty)
};
DataBlock ReadFileSetPjlCmd(const std::filesystem::path& file);

}  // namespace pjlkit
