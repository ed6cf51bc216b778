#pragma once

// The spooler's calls into a queue's configuration module (platform/printer_interface.h), each on
// a printer handle of its own. A missing module or entry is skipped: the answers below are then
// those of a queue without one. Called outside the store's lock, since the module calls the
// spooler back. Private to the spooler.
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform::spooler {

// DrvPrinterEvent's answer; true without the module or entry.
bool PrinterEvent(const std::u16string& printer, INT event, LPARAM parameter);
// The driver's default DEVMODE (DrvConvertDevMode CDM_DRIVER_DEFAULT); none without the module
// or entry, when the module refuses or answers an unsound one, and within a conversion of the
// same thread (the module reading the queue while it converts).
std::optional<std::string> DriverDefaultDevmode(const std::u16string& printer);
// `devmode` in the driver's own form (CDM_CONVERT into its default) when its size or version
// differ from the default's; none when they do not, or as above.
std::optional<std::string> ConvertedDevmode(const std::u16string& printer, const std::string& devmode);
// DevQueryPrintEx's answer on `devmode` (the queue's default, may be empty); true without the
// module or entry.
bool QueryPrint(const std::u16string& printer, const std::string& devmode);

}  // namespace platform::spooler
