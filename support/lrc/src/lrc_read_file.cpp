// Opening a localized string file: the whole file is read into one block and every check runs
// once, here, so that lookups can walk the entries without further checks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "lrc/lrc_file.h"
#include "platform/error.h"
#include "platform/text.h"

static_assert(std::endian::native == std::endian::little, "the file's fields are read in place");

namespace lrc {
namespace {

DWORD WindowsErrorFromErrno(int error) {
  switch (error) {
    case ENAMETOOLONG:
      return ERROR_PATH_NOT_FOUND;
    case EIO:
      return ERROR_READ_FAULT;
  }
  return platform::ErrorFromErrno(error);
}

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      // Non-blocking, so that a FIFO named as a string file cannot stall the program.
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // Reads exactly `size` bytes. False with the last error set: ERROR_HANDLE_EOF when the file
  // ends first, the system's error when reading fails.
  bool ReadExactly(void* buffer, std::size_t size) {
    auto* out = static_cast<BYTE*>(buffer);
    while (size > 0) {
      const ssize_t got = ::read(fd_, out, size);
      if (got < 0) {
        if (errno == EINTR) continue;
        SetLastError(WindowsErrorFromErrno(errno));
        return false;
      }
      if (got == 0) {
        SetLastError(ERROR_HANDLE_EOF);
        return false;
      }
      out += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

bool LrcCheckHeader(const LrcHeader& header, std::uint64_t fileSize) {
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return false;
  if (header.headerSize != kHeaderSize) return false;
  if (std::uint64_t{header.bodySize} + kHeaderSize != fileSize) return false;
  return header.bodySize == 0 || header.blockMask != 0;
}

// Every mask bit must be met by exactly one block, and the blocks must fill the body exactly.
bool LrcCheckBlocks(const BYTE* body, DWORD bodySize, DWORD blockMask) {
  DWORD mask = blockMask;
  int blocksLeft = std::popcount(blockMask);
  std::int64_t remaining = bodySize;
  const BYTE* position = body;
  while (mask != 0) {
    if (remaining < static_cast<std::int64_t>(sizeof(LrcBlock))) return false;
    const auto* block = reinterpret_cast<const LrcBlock*>(position);
    const std::int64_t blockSize = std::int64_t{block->headerSize} + block->dataSize;
    remaining -= blockSize;
    if (remaining < 0 || block->headerSize < sizeof(LrcBlock) || block->dataSize == 0 ||
        std::popcount(block->type) != 1)
      return false;
    if (block->type == kStringTableType) {
      if (blockSize < static_cast<std::int64_t>(sizeof(LrcStringTableBlock))) return false;
      const auto* table = reinterpret_cast<const LrcStringTableBlock*>(position);
      if (!IsCharsetFontInstalled(table->charset & 0xFF) || table->fixed != kStringTableFixed || table->entryCount == 0)
        return false;
    }
    mask &= ~block->type;
    // More blocks than mask bits can never end well; stop before walking further.
    if (--blocksLeft < 0) return false;
    position += blockSize;
  }
  return blocksLeft == 0 && remaining == 0;
}

// The first string-table block among the checked blocks.
const LrcStringTableBlock* LrcFindStringTable(const BYTE* body, DWORD blockMask) {
  const BYTE* position = body;
  for (int i = std::popcount(blockMask); i > 0; --i) {
    const auto* block = reinterpret_cast<const LrcBlock*>(position);
    if (block->type == kStringTableType) return reinterpret_cast<const LrcStringTableBlock*>(position);
    position += std::size_t{block->headerSize} + block->dataSize;
  }
  return nullptr;
}

// The entries must fill the block's data exactly.
bool LrcCheckStringTable(const LrcStringTableBlock& table) {
  const BYTE* position = reinterpret_cast<const BYTE*>(&table) + table.block.headerSize;
  std::int64_t remaining = table.block.dataSize;
  for (DWORD i = 0; i < table.entryCount; ++i) {
    if (remaining < static_cast<std::int64_t>(sizeof(LrcStringEntry))) return false;
    const auto* entry = reinterpret_cast<const LrcStringEntry*>(position);
    const std::int64_t entrySize = std::int64_t{sizeof(LrcStringEntry)} + entry->extraSize + entry->textSize;
    remaining -= entrySize;
    if (remaining < 0 || entry->textSize == 0 || entry->textSize % 2 != 0 || entry->extraSize < 2) return false;
    position += entrySize;
  }
  return remaining == 0;
}

// Reads and checks the file into `file`. On failure the last error is set (a failed header check
// leaves it as it was) and the caller frees what `file` holds.
bool LrcReadFile(LrcFile& file, const WCHAR* path) {
  ReadOnlyFile input(platform::WideToUtf8(path));
  if (!input.IsOpen()) {
    SetLastError(WindowsErrorFromErrno(errno));
    return false;
  }
  struct stat status;
  if (::fstat(input.Descriptor(), &status) != 0) {
    SetLastError(WindowsErrorFromErrno(errno));
    return false;
  }
  if (status.st_size < static_cast<off_t>(kHeaderSize)) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  const auto fileSize = static_cast<std::uint64_t>(status.st_size);

  // The header is checked before the image is allocated, so a file whose header cannot match its
  // size costs no memory.
  LrcHeader header;
  if (!input.ReadExactly(&header, sizeof header)) return false;
  if (!LrcCheckHeader(header, fileSize)) return false;

  file.image = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(fileSize)));
  if (!file.image) {
    SetLastError(ERROR_OUTOFMEMORY);
    return false;
  }
  std::memcpy(file.image, &header, sizeof header);
  file.header = reinterpret_cast<const LrcHeader*>(file.image);
  file.fileSize = static_cast<std::size_t>(fileSize);
  if (header.bodySize == 0) return true;

  BYTE* body = file.image + kHeaderSize;
  if (!input.ReadExactly(body, header.bodySize)) return false;
  if (!LrcCheckBlocks(body, header.bodySize, header.blockMask)) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  const LrcStringTableBlock* table = LrcFindStringTable(body, header.blockMask);
  if (!table || !LrcCheckStringTable(*table)) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  file.stringTable = table;
  return true;
}

}  // namespace

LrcFile* LrcOpenW(const WCHAR* path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* file = new (std::nothrow) LrcFile{};
  if (!file) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  if (!LrcReadFile(*file, path)) {
    LrcClose(file);
    return nullptr;
  }
  return file;
}

void LrcClose(LrcFile* file) {
  if (!file) return;
  std::free(file->image);
  delete file;
}

}  // namespace lrc
