#include "platform/version_resource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"

namespace platform {
namespace {

// The block: "SVB1", its size, the fixed information, the translation, the string count, then
// per string its name and value lengths in UTF-16 units with their NULs (two WORDs) and the two
// texts, each entry padded to 4 bytes.
constexpr char kMagic[4] = {'S', 'V', 'B', '1'};
constexpr std::size_t kFixedOffset = 8, kTranslationOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO),
                      kCountOffset = kTranslationOffset + 4, kEntriesOffset = kCountOffset + 4;

struct Registration {
  const ModuleVersionResource* owner;
  HMODULE module;
  std::string block;
};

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
  const DWORD translation = DWORD{r.codePage} << 16 | r.language;
  Append(block, &translation, 4);
  const DWORD count = static_cast<DWORD>(r.strings.size());
  Append(block, &count, 4);
  for (const VersionString& s : r.strings) {
    const WORD lengths[2] = {static_cast<WORD>(s.name.size() + 1), static_cast<WORD>(s.value.size() + 1)};
    Append(block, lengths, sizeof lengths);
    for (std::u16string_view text : {s.name, s.value}) {
      Append(block, text.data(), text.size() * 2);
      block.append(2, '\0');
    }
    block.append((4 - block.size() % 4) % 4, '\0');
  }
  const DWORD size = static_cast<DWORD>(block.size());
  std::memcpy(block.data() + 4, &size, 4);
  return block;
}

bool FindBlock(LPCWSTR fileName, std::string& block) {
  if (fileName == nullptr || *fileName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(WideToUtf8(fileName), error);
  std::lock_guard lock(RegistryMutex());
  for (const Registration& r : Registrations()) {
    if (!error && std::filesystem::weakly_canonical(ModulePath(r.module), error) == wanted && !error) {
      block = r.block;
      return true;
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return false;
}

DWORD ReadDword(const BYTE* at) {
  DWORD value;
  std::memcpy(&value, at, 4);
  return value;
}

std::u16string Hex8(DWORD value) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text(8, u'0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

}  // namespace

ModuleVersionResource::ModuleVersionResource(const VersionResource& resource) {
  std::lock_guard lock(RegistryMutex());
  Registrations().push_back(
      {this,
       ModuleFromAddress(resource.strings.data() != nullptr ? static_cast<const void*>(resource.strings.data())
                                                            : static_cast<const void*>(this)),
       BuildBlock(resource)});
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
  if (!path.starts_with(prefix) || path.size() < prefix.size() + 10 || path[prefix.size() + 8] != u'\\') return FALSE;
  const DWORD translation = ReadDword(bytes + kTranslationOffset);
  if (path.substr(prefix.size(), 8) != ToUpper(Hex8((translation & 0xFFFF) << 16 | translation >> 16))) return FALSE;
  const std::u16string name = path.substr(prefix.size() + 9);
  std::size_t offset = kEntriesOffset;
  for (DWORD i = 0, count = ReadDword(bytes + kCountOffset); i < count; ++i) {
    if (offset + 4 > size) return FALSE;
    WORD lengths[2];
    std::memcpy(lengths, bytes + offset, 4);
    const std::size_t textBytes = (std::size_t{lengths[0]} + lengths[1]) * 2;
    if (lengths[0] == 0 || lengths[1] == 0 || offset + 4 + textBytes > size) return FALSE;
    std::u16string entryName(lengths[0] - 1, u'\0');
    std::memcpy(entryName.data(), bytes + offset + 4, entryName.size() * 2);
    if (ToUpper(entryName) == name) {
      *buffer = const_cast<BYTE*>(bytes + offset + 4 + std::size_t{lengths[0]} * 2);
      *length = lengths[1];
      return TRUE;
    }
    offset += 4 + textBytes;
    offset += (4 - offset % 4) % 4;
  }
  return FALSE;
}

}  // namespace platform
