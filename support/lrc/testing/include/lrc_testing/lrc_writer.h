#pragma once

// Writes .lrc files for tests and benchmarks: valid by default, with every size, count and mask
// open to override so that malformed files can be made on purpose.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace lrc_testing {

struct Entry {
  DWORD id = 0;
  std::u16string text;  // written with a terminating NUL unless `terminate` is false
  WORD kind = 0;
  BYTE flags = 0;
  char16_t letter = 0;    // the first two bytes of the extra data
  std::string extraTail;  // extra bytes after the letter
  bool terminate = true;
  std::optional<WORD> extraSize;  // the field as written; the bytes written stay as above
  std::optional<WORD> textSize;
};

struct StringTable {
  std::vector<Entry> entries;
  DWORD charset = 0;  // ANSI
  DWORD fixed = 1;
  std::optional<DWORD> entryCount;
  DWORD headerSize = 28;                 // the head is padded with zeros up to it
  std::optional<DWORD> headerSizeField;  // the field as written, when it should lie
  std::optional<DWORD> dataSize;
};

struct File {
  std::array<BYTE, 4> version{1, 0, 0, 0};
  std::string magic = "VQZK";
  std::vector<std::string> blocks;  // each from StringTableBlock or OtherBlock
  std::optional<DWORD> headerSize;
  std::optional<DWORD> bodySize;
  std::optional<DWORD> blockMask;  // default: the types of the blocks
};

std::string EntryBytes(const Entry& entry);
std::string StringTableBlock(const StringTable& table);
// A block of any type with `data` after a 16-byte head.
std::string OtherBlock(DWORD type, const std::string& data, std::optional<DWORD> dataSize = std::nullopt);
std::string FileBytes(const File& file);

// A valid file holding one string table with `entries`.
std::string SimpleFile(const std::vector<Entry>& entries, std::array<BYTE, 4> version = {1, 0, 0, 0});

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace lrc_testing
