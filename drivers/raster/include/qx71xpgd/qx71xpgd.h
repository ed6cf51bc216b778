#pragma once

// qx71xpgd: the host-rendered printer graphics driver. The graphics engine loads it by name and
// drives documents through the DDI table DrvEnableDriver hands out (25 entries); every page is
// rendered into a 1-bit bitmap the driver owns, placed on its sheet (N-up, zoom, booklet, duplex
// binding) and handed with its page records to TAVPJLKIT, whose job goes to the queue's port.
//
// Process-wide: one job state shared by every PDEV of the process and one driver lock, held by
// the PDEV, surface, document and page entries (the drawing entries and escapes run without it).
#include <type_traits>

#include "platform/export.h"
#include "platformgdi/driver_entries.h"

SUITE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// FALSE with nothing written for an engine version below 0x20000 or fewer than 16 bytes.
SUITE_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
SUITE_EXPORT void DrvDisableDriver();
// Query DRVQUERY_USERMODE: 4 bytes needed, answers 1.
SUITE_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, DWORD* pcbNeeded);

static_assert(std::is_same_v<decltype(&DllMain), PFN_DllMain>);
static_assert(std::is_same_v<decltype(&DrvEnableDriver), PFN_DrvEnableDriver>);
static_assert(std::is_same_v<decltype(&DrvDisableDriver), PFN_DrvDisableDriver>);
static_assert(std::is_same_v<decltype(&DrvQueryDriverInfo), PFN_DrvQueryDriverInfo>);

// The escapes the driver answers.
inline constexpr ULONG QUERYESCSUPPORT = 8;
inline constexpr ULONG SETCOPYCOUNT = 17;
inline constexpr ULONG GETTECHNOLOGY = 20;
