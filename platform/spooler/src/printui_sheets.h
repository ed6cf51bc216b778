#pragma once

// printui's property sheets of a printer: "/e /n <printer>" (printing preferences: the document
// sheet on the queue's default DEVMODE, whose result OK stores as that default) and "/p /n
// <printer>" (the printer's properties through its configuration module's PrinterProperties).
// Both need a GUI thread (the common property sheet's).
#include <string>
#include <vector>

namespace platform {

bool IsPrintUiSheet(const std::vector<std::string>& arguments);
// 0 after OK or Cancel; the Windows error when the printer, its module or the sheet fails.
int RunPrintUiSheet(const std::vector<std::string>& arguments);

}  // namespace platform
