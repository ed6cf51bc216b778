#pragma once

// String ids of the interface DLL's texts (the module's string table, its .lrc file and its
// resource library share them).
#include "platform/types.h"

namespace qx71xpui::resources {

inline constexpr UINT IDS_UNIT_MM = 11002;
inline constexpr UINT IDS_UNIT_INCH = 11003;
// Paper sources by source code 0 to 7: Auto, 1st to 5th cassette, Bypass Tray, Large Capacity
// Cabinet.
inline constexpr UINT IDS_SOURCE_AUTO = 11750;
inline constexpr UINT IDS_SOURCE_BYPASS = 11751;
inline constexpr UINT IDS_SOURCE_CASSETTE1 = 11752;
inline constexpr UINT IDS_SOURCE_CASSETTE2 = 11753;
inline constexpr UINT IDS_SOURCE_CASSETTE3 = 11754;
inline constexpr UINT IDS_SOURCE_CASSETTE4 = 11755;
inline constexpr UINT IDS_SOURCE_CASSETTE5 = 11756;
inline constexpr UINT IDS_SOURCE_LCC = 11757;
// The papers' long names are their tables' name ids (15001 to 15022).

}  // namespace qx71xpui::resources
