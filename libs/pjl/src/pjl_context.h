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
  bool writeFailed = false;  // a spool write of this job failed; nothing more is handed on
};

// The context, or nullptr before InitPjlCmd / after EndPjlCmd.
PjlContext* Context();

// Appends bytes to the spool buffer (out_binary); false when a spool write failed.
bool OutBinary(const void* data, std::size_t size);
bool OutText(std::string_view text);
// Hands the buffer to the caller's spool writer (FlushPjlCmd); false when the job's writes failed.
bool FlushPjlCmd();
// Flushes the buffer, then hands `data` to the spool writer in one call.
bool SpoolDirect(const void* data, std::size_t size);
// Writes one data block from a file (ReadFileSetPjlCmd); its byte count, 0 when it adds none.
std::size_t ReadFileSetPjlCmd(const std::filesystem::path& file);

}  // namespace pjlkit
