/*
 * Serialises a string file from the inside out: entries are joined into a string-table block,
 * blocks into a body, and the body goes behind the header. Multi-byte numbers are written low byte
 * first. An optional override replaces a field's value without touching the bytes it describes, so
 * the two can be made to disagree.
 */
#include "lrc_testing/lrc_writer.h"

#include <fstream>
#include <stdexcept>

namespace lrc_testing {
namespace {

void Put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

DWORD Get32(const std::string& bytes, std::size_t at) {
  DWORD value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

}  // namespace

std::string EntryBytes(const Entry& entry) {
  std::string extra;
  // Written even when zero, so the extra data has at least the two bytes the reader demands.
  Put16(extra, entry.letter);
  extra += entry.extraTail;
  std::string text;
  for (char16_t c : entry.text) Put16(text, c);
  if (entry.terminate) Put16(text, 0);

  std::string out;
  Put32(out, entry.id);
  Put16(out, entry.kind);
  out.push_back(static_cast<char>(entry.flags));
  out.push_back(0);
  Put16(out, entry.extraSize.value_or(static_cast<WORD>(extra.size())));
  Put16(out, entry.textSize.value_or(static_cast<WORD>(text.size())));
  return out + extra + text;
}

std::string StringTableBlock(const StringTable& table) {
  std::string data;
  for (const Entry& entry : table.entries) data += EntryBytes(entry);
  std::string out;
  Put32(out, 1);
  Put32(out, table.headerSizeField.value_or(table.headerSize));
  Put32(out, table.dataSize.value_or(static_cast<DWORD>(data.size())));
  Put32(out, 0);
  Put32(out, table.charset);
  Put32(out, table.fixed);
  Put32(out, table.entryCount.value_or(static_cast<DWORD>(table.entries.size())));
  // The seven fields fill 28 bytes: a headerSize of 32 adds four zeros, while one below 28 cuts
  // nothing.
  if (out.size() < table.headerSize) out.resize(table.headerSize, '\0');
  return out + data;
}

std::string OtherBlock(DWORD type, const std::string& data, std::optional<DWORD> dataSize) {
  std::string out;
  Put32(out, type);
  Put32(out, 16);
  Put32(out, dataSize.value_or(static_cast<DWORD>(data.size())));
  Put32(out, 0);
  return out + data;
}

std::string FileBytes(const File& file) {
  std::string body;
  DWORD mask = 0;
  for (const std::string& block : file.blocks) {
    body += block;
    // Blocks of one type share a bit, so two of them give a default mask that the reader rejects.
    // A block under four bytes has no type to read back.
    if (block.size() >= 4) mask |= Get32(block, 0);
  }
  std::string out = file.magic;
  out.resize(4, '\0');
  for (BYTE b : file.version) out.push_back(static_cast<char>(b));
  // Zeros up to 136 and the four 4-byte fields after them make the 152 bytes of the header.
  out.resize(136, '\0');
  Put32(out, file.headerSize.value_or(152));
  Put32(out, file.bodySize.value_or(static_cast<DWORD>(body.size())));
  Put32(out, file.blockMask.value_or(mask));
  Put32(out, 0);
  return out + body;
}

std::string SimpleFile(const std::vector<Entry>& entries, std::array<BYTE, 4> version) {
  File file;
  file.version = version;
  file.blocks.push_back(StringTableBlock({.entries = entries}));
  return FileBytes(file);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace lrc_testing
