// Feeds arbitrary bytes to the string file reader as a file, then looks up and formats every text
// of what opened. Each input also runs with its header made to match its size, so that mutations
// reach the block and entry checks instead of stopping at the header.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lrc/lrc_file.h"
#include "platform/text.h"

namespace {

// The input as a file without touching the disk.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("lrc", MFD_CLOEXEC)) {
    std::size_t written = 0;
    while (fd_ >= 0 && written < size) {
      const ssize_t n = ::write(fd_, data + written, size - written);
      if (n <= 0) std::abort();
      written += static_cast<std::size_t>(n);
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  std::u16string Path() const { return platform::Utf8ToWide("/proc/self/fd/" + std::to_string(fd_)); }

 private:
  int fd_;
};

void Consume(WCHAR* text) {
  if (!text) return;
  volatile std::size_t length = 0;
  while (text[length] != 0) length = length + 1;
  std::free(text);
}

void OpenAndRead(const std::uint8_t* data, std::size_t size) {
  const MemoryFile input(data, size);
  lrc::LrcFile* file = lrc::LrcOpenW(input.Path().c_str());
  if (!file) return;
  if (file->stringTable) {
    const BYTE* position = reinterpret_cast<const BYTE*>(file->stringTable) + file->stringTable->block.headerSize;
    for (DWORD i = 0; i < file->stringTable->entryCount; ++i) {
      const auto* entry = reinterpret_cast<const lrc::LrcStringEntry*>(position);
      Consume(lrc::LrcGetStringW(file, entry->id));
      Consume(lrc::LrcFormatString(entry));
      position += sizeof(lrc::LrcStringEntry) + entry->extraSize + entry->textSize;
    }
  }
  Consume(lrc::LrcGetStringW(file, 0xFFFFFFFF));
  Consume(lrc::LrcFormatVersion(file));
  lrc::LrcClose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpenAndRead(data, size);
  if (size >= lrc::kHeaderSize && size - lrc::kHeaderSize <= 0xFFFFFFFFu) {
    std::vector<std::uint8_t> matched(data, data + size);
    lrc::LrcHeader header;
    std::memcpy(&header, matched.data(), sizeof header);
    std::memcpy(header.magic, lrc::kMagic, sizeof header.magic);
    header.headerSize = lrc::kHeaderSize;
    header.bodySize = static_cast<DWORD>(size - lrc::kHeaderSize);
    std::memcpy(matched.data(), &header, sizeof header);
    OpenAndRead(matched.data(), matched.size());
  }
  return 0;
}
