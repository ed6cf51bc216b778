#pragma once

// The system's INF store: published INF files lie in <root>/Windows/Inf as oem<N>.inf. What
// SetupCopyOEMInf (the SETUPAPI module), printui and pnputil do with the store is written here.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

// SetupCopyOEMInf's copy styles that the store honours.
inline constexpr DWORD SP_COPY_REPLACEONLY = 0x2;
inline constexpr DWORD SP_COPY_NOOVERWRITE = 0x8;

PLATFORM_API std::filesystem::path InfStoreFolder();

// Stores `source`: an INF with the same bytes already stored is answered by its path (ERROR_FILE_EXISTS
// and no copy with SP_COPY_NOOVERWRITE); otherwise, unless SP_COPY_REPLACEONLY is given, a copy
// is stored under the lowest free oem<N>.inf. A success notes `source` as where the stored INF
// came from. Returns 0 or the Windows error; `stored` receives the stored path whenever there is one.
PLATFORM_API DWORD StoreOemInf(const std::filesystem::path& source, DWORD copyStyle, std::filesystem::path& stored);

// The path the stored INF `stored` was stored from (kept beside it as "oem<N>.pnf", where the
// package's files were); empty when the store does not know it.
PLATFORM_API std::filesystem::path StoredInfSource(const std::filesystem::path& stored);

// Whether `name` is a plain stored name: "oem", decimal digits, ".inf" (without regard to case).
PLATFORM_API bool IsStoredInfName(std::string_view name);

// Removes the stored INF `name`: ERROR_INVALID_NAME for anything but a plain stored name,
// ERROR_FILE_NOT_FOUND when it is not stored.
PLATFORM_API DWORD RemoveStoredInf(std::string_view name);

}  // namespace platform

// The SETUPAPI module's export, loaded by name: stores an INF as the store above does and answers
// the stored name (in the ANSI code page) in `destination`; the media arguments are not used.
SUITE_EXPORT BOOL SetupCopyOEMInfA(LPCSTR sourceInfFileName, LPCSTR mediaLocation, DWORD mediaType, DWORD copyStyle,
                                   LPSTR destination, DWORD destinationSize, LPDWORD requiredSize,
                                   LPSTR* destinationComponent);
using PFN_SetupCopyOEMInfA = decltype(&SetupCopyOEMInfA);
