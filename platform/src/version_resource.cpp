/*
 * Serves the Windows version-information queries from blocks in a private binary layout.
 * ModuleVersionResource objects add a block to a process-wide, mutex-guarded list when constructed
 * and remove it when destroyed; a lookup by file name tries that list first, then a text record
 * inside the file itself. Both sources go through BuildBlock, and VerQueryValueW walks the same
 * layout, so the two must change together. A caller asks for the size, fetches a copy of the
 * block, then queries that copy.
 */
#include "platform/version_resource.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"

namespace platform {
namespace {

// The block: "SVB1", its size, the fixed information, the translation, the string count, then
// per string its name and value lengths in UTF-16 units with their NULs (two WORDs) and the two
// texts, each entry padded to 4 bytes.
constexpr char kMagic[4] = {'S', 'V', 'B', '1'};
// With the 52-byte VS_FIXEDFILEINFO the translation lies at 60, the count at 64 and the first
// entry at 68, all multiples of 4.
constexpr std::size_t kFixedOffset = 8, kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO),
                      kCountOffset = kTranslationOffset + 4, kEntriesOffset = kCountOffset + 4;

// The owner pointer serves only as the identity by which the destructor finds its entry; the block
// is an independent copy of the texts.
struct Registration {
  const ModuleVersionResource* owner;
  HMODULE module;
  std::string block;
};

// Never freed, because destructors that run at process exit still lock it. Hold it around each use
// of Registrations().
std::mutex& RegistryMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::vector<Registration>& Registrations() {
  static auto* registrations = new std::vector<Registration>;  // outlives modules' destructors
  return *registrations;
}

void Append(std::string& block, const void* data, std::size_t size) {
  block.append(static_cast<const char*>(data), size);
}

std::string BuildBlock(const VersionResource& r) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = DWORD{r.fileVersion[0]} << 16 | r.fileVersion[1];
  fixed.dwFileVersionLS = DWORD{r.fileVersion[2]} << 16 | r.fileVersion[3];
  fixed.dwProductVersionMS = DWORD{r.productVersion[0]} << 16 | r.productVersion[1];
  fixed.dwProductVersionLS = DWORD{r.productVersion[2]} << 16 | r.productVersion[3];
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x40004;  // VOS_NT_WINDOWS32
  fixed.dwFileType = 1;      // VFT_APP
  std::string block(kMagic, sizeof kMagic);
  block.append(4, '\0');  // size, set below
  Append(block, &fixed, sizeof fixed);
  // The language takes the low half, so it comes first in little-endian memory: language 0x0409
  // with code page 0x04B0 is stored as 0x04B00409.
  const DWORD translation = DWORD{r.codePage} << 16 | r.language;
  Append(block, &translation, 4);
  const DWORD count = static_cast<DWORD>(r.strings.size());
  Append(block, &count, 4);
  for (const VersionString& s : r.strings) {
    // Both lengths count the NUL, so even an empty text has length 1; the reader treats 0 as
    // damage.
    const WORD lengths[2] = {static_cast<WORD>(s.name.size() + 1), static_cast<WORD>(s.value.size() + 1)};
    Append(block, lengths, sizeof lengths);
    for (std::u16string_view text : {s.name, s.value}) {
      Append(block, text.data(), text.size() * 2);
      block.append(2, '\0');
    }
    // A size of 70 gets 2 bytes; the outer % 4 keeps an already aligned size from getting 4.
    block.append((4 - block.size() % 4) % 4, '\0');
  }
  const DWORD size = static_cast<DWORD>(block.size());
  std::memcpy(block.data() + 4, &size, 4);
  return block;
}

template <class T>
bool ReadAt(std::string_view bytes, std::uint64_t offset, T& value) {
  // Subtracting after the first test avoids offset + sizeof(T), which could wrap for a huge offset
  // taken from the file.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return true;
}

// The ".suite_version" section of a 64-bit little-endian ELF file.
std::optional<std::string_view> VersionSection(std::string_view file) {
  constexpr std::string_view kName = ".suite_version";
  // 64 bytes is the whole ELF64 header. The magic is split into two literals because the hex
  // escape would otherwise swallow the E.
  if (file.size() < 64 ||
      file.substr(0, 4) !=
          "\x7F"
          "ELF" ||
      file[4] != 2 || file[5] != 1)
    return std::nullopt;
  std::uint64_t sectionsAt = 0;
  std::uint16_t entrySize = 0, count = 0, namesIndex = 0;
  // These are the section table's offset, entry size and entry count, and the index of the section
  // holding the names. Requiring the index to be below the count also rejects a file without
  // sections.
  if (!ReadAt(file, 0x28, sectionsAt) || !ReadAt(file, 0x3A, entrySize) || !ReadAt(file, 0x3C, count) ||
      !ReadAt(file, 0x3E, namesIndex) || entrySize < 64 || namesIndex >= count)
    return std::nullopt;
  // Reads one section header and accepts it only if its contents lie wholly inside the file, so
  // the substr calls below get a valid range.
  const auto section = [&](std::uint16_t index, std::uint32_t& name, std::uint64_t& offset, std::uint64_t& size) {
    const std::uint64_t at = sectionsAt + std::uint64_t{index} * entrySize;
    return ReadAt(file, at, name) && ReadAt(file, at + 0x18, offset) && ReadAt(file, at + 0x20, size) &&
           offset <= file.size() && size <= file.size() - offset;
  };
  std::uint32_t ignored = 0;
  std::uint64_t namesAt = 0, namesSize = 0;
  if (!section(namesIndex, ignored, namesAt, namesSize)) return std::nullopt;
  const std::string_view names = file.substr(namesAt, namesSize);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint32_t name = 0;
    std::uint64_t offset = 0, size = 0;
    if (!section(i, name, offset, size)) return std::nullopt;
    // The NUL is part of the comparison, so a longer name that merely starts with kName does not
    // match. The result is capped at 64 KiB.
    if (name < names.size() && names.substr(name, kName.size() + 1) == std::string(kName) + '\0')
      return file.substr(offset, std::min<std::uint64_t>(size, 64 * 1024));
  }
  return std::nullopt;
}

// The block of a version record ("SVR1" and "Name=value" lines).
std::string BlockOfRecord(std::string_view record) {
  // The record must contain a NUL, and whatever follows it is ignored. Since the five header
  // characters hold no NUL, end is at least 5 and end - 5 cannot wrap. An empty result means the
  // record was rejected.
  const std::size_t end = record.find('\0');
  if (end == std::string_view::npos || record.substr(0, 5) != "SVR1\n") return {};
  record = record.substr(5, end - 5);
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  std::optional<DWORD> translation;
  std::optional<std::array<WORD, 4>> fileVersion, productVersion;
  while (!record.empty()) {
    const std::size_t lineEnd = record.find('\n');
    const std::string_view line = record.substr(0, lineEnd);
    // The last line may lack its newline; then the rest of the record is consumed.
    record.remove_prefix(lineEnd == std::string_view::npos ? record.size() : lineEnd + 1);
    const std::size_t equals = line.find('=');
    // One line without a name or an equals sign, a blank line included, rejects the whole record.
    if (equals == 0 || equals == std::string_view::npos) return {};
    const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
    if (name == "Translation") {
      DWORD number = 0;
      const auto [next, error] = std::from_chars(value.data(), value.data() + value.size(), number, 16);
      // Exactly eight hex digits are accepted; comparing next with the end catches trailing
      // characters that from_chars would leave unread.
      if (value.size() != 8 || error != std::errc() || next != value.data() + value.size()) return {};
      translation = number;
      continue;
    }
    if (name == "FileVersion" || name == "ProductVersion") {
      std::array<WORD, 4> fields{};
      std::size_t field = 0;
      for (const char* at = value.data(); at < value.data() + value.size() && field < 4; ++field) {
        const auto [next, error] = std::from_chars(at, value.data() + value.size(), fields[field]);
        if (error != std::errc()) return {};
        at = next;
        if (at < value.data() + value.size() && *at++ != '.') break;
      }
      (name == "FileVersion" ? fileVersion : productVersion) = fields;
    }
    // Version lines arrive here too, so they are also available as strings; Translation is not.
    texts.emplace_back(Utf8ToWide(name), Utf8ToWide(value));
  }
  if (!translation || !fileVersion) return {};
  std::vector<VersionString> strings;
  for (const auto& [name, value] : texts) strings.push_back({name, value});
  // The record writes the language first: "040904b0" splits into language 0x0409 and code page
  // 0x04B0, which BuildBlock stores the other way round.
  return BuildBlock({.language = static_cast<WORD>(*translation >> 16),
                     .codePage = static_cast<WORD>(*translation & 0xFFFF),
                     .fileVersion = *fileVersion,
                     .productVersion = productVersion.value_or(std::array<WORD, 4>{}),
                     .strings = strings});
}

// The caller passes an empty block, since after the file attempt a non-empty one is the sign of
// success.
bool FindBlock(LPCWSTR fileName, std::string& block) {
  if (fileName == nullptr || *fileName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::error_code error;
  // Both sides are made canonical so that relative paths and symbolic links to the same file
  // compare equal. If this fails, the list is passed over and only the file is tried.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(WideToUtf8(fileName), error);
  {
    std::lock_guard lock(RegistryMutex());
    for (const Registration& r : Registrations()) {
      if (!error && std::filesystem::weakly_canonical(ModulePath(r.module), error) == wanted && !error) {
        // Copied while the lock is held, so the result survives the module's unregistering.
        block = r.block;
        return true;
      }
    }
  }
  // A file that is not loaded: the record it carries.
  std::string file;
  if (!ReadWholeFile(WideToUtf8(fileName), file, kMaxVersionFileBytes)) block = VersionBlockFromFile(file);
  if (!block.empty()) return true;
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return false;
}

// Copies instead of dereferencing because a caller's block may have any alignment.
DWORD ReadDword(const BYTE* at) {
  DWORD value;
  std::memcpy(&value, at, 4);
  return value;
}

// Fills from the right and keeps leading zeros: 0x40904B0 gives "040904b0".
std::u16string Hex8(DWORD value) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text(8, u'0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

}  // namespace

std::string VersionBlockFromFile(std::string_view fileBytes) {
  const std::optional<std::string_view> record = VersionSection(fileBytes);
  return record ? BlockOfRecord(*record) : std::string();
}

ModuleVersionResource::ModuleVersionResource(const VersionResource& resource) {
  std::lock_guard lock(RegistryMutex());
  // The address of the string table picks the module the block is filed under; without strings the
  // object's own address stands in.
  Registrations().push_back(
      {this,
       ModuleFromAddress(resource.strings.data() != nullptr ? static_cast<const void*>(resource.strings.data())
                                                            : static_cast<const void*>(this)),
       BuildBlock(resource)});
}

ModuleVersionResource::ModuleVersionResource(const char* record) {
  // The length includes the NUL because BlockOfRecord insists on finding one.
  std::string block = BlockOfRecord(std::string_view(record, std::strlen(record) + 1));
  if (block.empty()) std::abort();  // a record compiled into the module is never damaged
  std::lock_guard lock(RegistryMutex());
  Registrations().push_back({this, ModuleFromAddress(record), std::move(block)});
}

ModuleVersionResource::~ModuleVersionResource() {
  std::lock_guard lock(RegistryMutex());
  std::erase_if(Registrations(), [this](const Registration& r) { return r.owner == this; });
}

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  std::string block;
  return FindBlock(fileName, block) ? static_cast<DWORD>(block.size()) : 0;
}

// Repeats the whole lookup; nothing is carried over from the size query, so the size is checked
// against the block found now.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, void* data) {
  std::string block;
  if (!FindBlock(fileName, block)) return FALSE;
  if (data == nullptr || size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// Results point into the caller's block and live only as long as it does. Paths match without
// regard to case, as both sides are upper-cased. The length is in bytes for the two binary items
// but in UTF-16 units, NUL included, for strings.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) return FALSE;
  const auto* bytes = static_cast<const BYTE*>(block);
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return FALSE;
  const DWORD size = ReadDword(bytes + 4);
  const std::u16string path = ToUpper(subBlock);
  if (path == u"\\") {
    *buffer = const_cast<BYTE*>(bytes + kFixedOffset);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (path == u"\\VARFILEINFO\\TRANSLATION") {
    *buffer = const_cast<BYTE*>(bytes + kTranslationOffset);
    *length = 4;
    return TRUE;
  }
  const std::u16string_view prefix = u"\\STRINGFILEINFO\\";
  // The 10 covers eight hex digits, a backslash and at least one character of the name.
  if (!path.starts_with(prefix) || path.size() < prefix.size() + 10 || path[prefix.size() + 8] != u'\\') return FALSE;
  const DWORD translation = ReadDword(bytes + kTranslationOffset);
  // The path names the language first, so the stored halves are swapped: 0x04B00409 is compared as
  // "040904B0".
  if (path.substr(prefix.size(), 8) != ToUpper(Hex8((translation & 0xFFFF) << 16 | translation >> 16))) return FALSE;
  const std::u16string name = path.substr(prefix.size() + 9);
  std::size_t offset = kEntriesOffset;
  for (DWORD i = 0, count = ReadDword(bytes + kCountOffset); i < count; ++i) {
    if (offset + 4 > size) return FALSE;
    WORD lengths[2];
    std::memcpy(lengths, bytes + offset, 4);
    const std::size_t textBytes = (std::size_t{lengths[0]} + lengths[1]) * 2;
    // Rejecting zero keeps lengths[0] - 1 from wrapping, and the size test keeps both texts within
    // the block's stated size.
    if (lengths[0] == 0 || lengths[1] == 0 || offset + 4 + textBytes > size) return FALSE;
    std::u16string entryName(lengths[0] - 1, u'\0');
    std::memcpy(entryName.data(), bytes + offset + 4, entryName.size() * 2);
    if (ToUpper(entryName) == name) {
      *buffer = const_cast<BYTE*>(bytes + offset + 4 + std::size_t{lengths[0]} * 2);
      *length = lengths[1];
      return TRUE;
    }
    // Repeats BuildBlock's padding, which also counts from the start of the block; any difference
    // would misplace every later entry.
    offset += 4 + textBytes;
    offset += (4 - offset % 4) % 4;
  }
  return FALSE;
}

}  // namespace platform
