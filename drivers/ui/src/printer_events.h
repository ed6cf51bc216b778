#pragma once

// The spooler's printer events of a queue: INITIALIZE and CACHE_REFRESH prepare it ("PrinterData",
// "Settings", "PrinterName_DrvPrinterEvent", the profile, the fax extras), ADD_CONNECTION,
// INITIALIZE and CACHE_REFRESH give a local queue its "PrinterGUID", DELETE removes its custom
// paper file, its spooler key and its per-user keys in every hive. Names taken from stored values
// become paths and keys only when they are plain: "<hex>.PKA" files, brace GUIDs.
#include <string>

#include "platform/types.h"

namespace qx71xpui {

BOOL PrinterEvent(std::u16string printerName, INT event);
BOOL UpgradePrinter(DWORD level, const BYTE* info);

// The system kind written as "Is_x86x64OS": 0 (not NT, or NT 4 and 5.0), 1 (5.x), 2 (6 and later),
// 3 and 4 for 1 and 2 on a 64-bit Windows.
DWORD GetOsKind();

// Whether `name` is the custom paper file name INITIALIZE writes: lower-case hex and ".PKA".
bool IsSettingsFileName(std::u16string_view name);

}  // namespace qx71xpui
