#pragma once

// The sheet entries of the interface DLL: the document sheet (printing preferences and an
// application's document properties), the device sheet (the printer's properties) and
// PrinterProperties, which shows the device sheet through the common property sheet.
#include "platform/compstui.h"
#include "platform/printer_interface.h"

namespace qx71xpui {

// A page of a sheet: template id, page procedure and title string id.
struct SheetPageEntry {
  UINT templateId;
  DLGPROC procedure;
  UINT titleId;
};

LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
// `deviceSheets` is the module's DrvDevicePropertySheets.
BOOL ShowPrinterProperties(HWND parent, HANDLE printer, PFNPROPSHEETUI deviceSheets);

}  // namespace qx71xpui
