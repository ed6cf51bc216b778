#pragma once

// A module's version resource: its fixed file information, translation and version strings
// (FileVersion, LegalCopyright ...), compiled into the module and registered once beside it, like
// its string table (platform/string_table.h):
//
//   const platform::VersionString kStrings[] = {{u"FileVersion", u"1.2.0.3"}, {u"LegalCopyright", u"..."}};
//   const platform::ModuleVersionResource g_version({.language = 0x0409, .codePage = 1200,
//                                                    .fileVersion = {1, 2, 0, 3}, .strings = kStrings});
//
// GetFileVersionInfoW copies the resource of a loaded module, named by its file's path, into the
// caller's block; VerQueryValueW reads "\" (the VS_FIXEDFILEINFO), "\VarFileInfo\Translation"
// (language in the low word, code page in the high word) and "\StringFileInfo\llllcccc\Name" (the
// language and code page in hexadecimal, the name without regard to case; the length answered
// counts the terminating NUL). A file that is not a loaded module with a resource gives
// ERROR_RESOURCE_TYPE_NOT_FOUND. The block's layout is this platform's own.
//
// A program whose version others read from its file without running it (a browser whose version
// decides its options) carries its block's source in the file: one PLATFORM_FILE_VERSION record
// in the section ".suite_version", lines of "Name=value" in UTF-8:
//
//   PLATFORM_FILE_VERSION("Translation=040904B0\n" "FileVersion=8.0.6001.1\n" "ProductName=...\n");
//
// "Translation" (language and code page, 8 hex digits) and "FileVersion" (up to four dotted
// numbers, also the fixed information's file version) are needed; "ProductVersion" is also the
// fixed information's product version; every line but "Translation" is a string.
//
// suite_module() and suite_program() give every delivered module and program a record of the
// project's version. A program with a version of its own (a suite_program target with the property
// SUITE_OWN_VERSION_RECORD) writes its record once and registers its resource from it, so that the
// two never differ:
//
//   PLATFORM_FILE_VERSION("Translation=040904B0\n" "FileVersion=1.0.0.1\n");
//   const platform::ModuleVersionResource g_version(platform_file_version_record);
// GetFileVersionInfoW reads it from an ELF file that is not loaded (at most kMaxVersionFileBytes,
// the record at most 64 KiB); a damaged file or record gives ERROR_RESOURCE_TYPE_NOT_FOUND.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

namespace platform {

struct VersionString {
  std::u16string_view name;
  std::u16string_view value;
};

struct VersionResource {
  WORD language = 0x0409;
  WORD codePage = 1200;
  std::array<WORD, 4> fileVersion{};
  std::array<WORD, 4> productVersion{};
  std::span<const VersionString> strings;  // static data of the registering module
};

class PLATFORM_API ModuleVersionResource {
 public:
  explicit ModuleVersionResource(const VersionResource& resource);
  // The resource of the module's PLATFORM_FILE_VERSION record.
  explicit ModuleVersionResource(const char* record);
  ~ModuleVersionResource();
  ModuleVersionResource(const ModuleVersionResource&) = delete;
  ModuleVersionResource& operator=(const ModuleVersionResource&) = delete;
};

#define PLATFORM_FILE_VERSION(lines)                                                \
  extern "C" __attribute__((section(".suite_version"), used, visibility("hidden"))) \
  const char platform_file_version_record[] = "SVR1\n" lines

inline constexpr std::size_t kMaxVersionFileBytes = 256u << 20;

// The block built from the version record in the bytes of an ELF file; empty when there is none
// or it is damaged.
PLATFORM_API std::string VersionBlockFromFile(std::string_view fileBytes);

// The size of the block of the module at `fileName`; 0 with the last error set when it has none.
// `handle` (may be null) is set to 0.
PLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle);
// Copies the block into `data` (`size` bytes, at least what the size call answered).
PLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, void* data);
// Points `buffer` into the block at the value `subBlock` names; FALSE when there is none.
PLATFORM_API BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length);

}  // namespace platform

using platform::GetFileVersionInfoSizeW;
using platform::GetFileVersionInfoW;
using platform::VerQueryValueW;
