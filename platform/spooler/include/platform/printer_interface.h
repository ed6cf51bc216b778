#pragma once

// The configuration module of a queue's driver (the driver record's configuration file) as the
// spooler calls it, and the calls applications make through it. Each entry is optional: the
// spooler skips what a module lacks, and a queue whose module is missing works as one without.
//   DrvPrinterEvent    PRINTER_EVENT_INITIALIZE after AddPrinterW has stored the queue (FALSE
//                      takes the queue out again), PRINTER_EVENT_DELETE before DeletePrinter removes
//                      it, PRINTER_EVENT_ATTRIBUTES_CHANGED (a PRINTER_EVENT_ATTRIBUTES_INFO) after
//                      SetPrinterW changed its attributes.
//   DrvConvertDevMode  CDM_DRIVER_DEFAULT when a queue without a default DEVMODE is read at level
//                      2 (the answer is stored as its default); CDM_CONVERT into the driver's
//                      default when a DEVMODE of another size or version is stored.
//   DevQueryPrintEx    before a job is sent on a queue with PRINTER_ATTRIBUTE_ENABLE_DEVQ, with
//                      the queue's default DEVMODE: FALSE holds the job (JOB_STATUS_BLOCKED_DEVQ)
//                      until the queue or the job is resumed.
//   DrvDocumentPropertySheets   DocumentPropertiesW.
//   PrinterProperties           printui's /p.
#include "platform/export.h"
#include "platform/spooler_types.h"
#include "platform/types.h"

inline constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr INT PRINTER_EVENT_INITIALIZE = 3;
inline constexpr INT PRINTER_EVENT_DELETE = 4;
inline constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;
inline constexpr INT PRINTER_EVENT_ATTRIBUTES_CHANGED = 7;
inline constexpr INT PRINTER_EVENT_CONFIGURATION_UPDATE = 8;
inline constexpr DWORD PRINTER_EVENT_FLAG_NO_UI = 1;

struct PRINTER_EVENT_ATTRIBUTES_INFO {
  DWORD cbSize;
  DWORD dwOldAttributes;
  DWORD dwNewAttributes;
};

inline constexpr DWORD CDM_CONVERT = 1;
inline constexpr DWORD CDM_CONVERT351 = 2;
inline constexpr DWORD CDM_DRIVER_DEFAULT = 4;

// DocumentProperties modes.
inline constexpr DWORD DM_UPDATE = 1;
inline constexpr DWORD DM_COPY = 2;
inline constexpr DWORD DM_PROMPT = 4;
inline constexpr DWORD DM_MODIFY = 8;
inline constexpr DWORD DM_OUT_DEFAULT = DM_UPDATE;
inline constexpr DWORD DM_OUT_BUFFER = DM_COPY;
inline constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
inline constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
inline constexpr DWORD DM_USER_DEFAULT = 0x40;

struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);

struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
};
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);

// The common property sheet's record (platform/compstui.h).
struct PROPSHEETUI_INFO;

// The configuration module's entries.
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                       DWORD fMode);
using PFN_DevQueryPrintEx = BOOL (*)(DEVQUERYPRINT_INFO* pDQPInfo);
using PFN_DrvDocumentPropertySheets = LONG (*)(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
// The printer's properties (its device sheet); TRUE when the user may change its settings.
using PFN_PrinterProperties = BOOL (*)(HWND hWnd, HANDLE hPrinter);

namespace platform {

// The DEVMODE of a document on the printer, answered by the configuration module's
// DrvDocumentPropertySheets with a DOCUMENTPROPERTYHEADER (no sheet). `printer` may be null, then
// `deviceName` is opened for the call. fMode 0 or no output: the size of the driver's DEVMODE.
// With DM_IN_PROMPT (and an output): the module's document sheet in the common property sheet
// ("compstui.dll", platform/compstui.h), IDOK after OK and IDCANCEL after Cancel. Otherwise the
// module's answer (IDOK, 1, when the output was filled); -1 with the last error on failure
// (ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND without the module, its entry or the sheet host).
PLATFORM_API LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                                      DWORD mode);

}  // namespace platform

using platform::DocumentPropertiesW;
