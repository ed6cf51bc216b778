#pragma once

// The printer interface DLL of the host-rendered queues, one source built twice: `qx71xpui.so`
// (printer) and `qx71xfui.so` (fax). The spooler loads it as a queue's configuration module
// (platform/printer_interface.h, platform/driver_file.h) and the graphics engine asks it for the
// device's capabilities (DeviceCapabilitiesW). It owns the queue's printer data values
// ("PrinterData", "PrinterGUID", "Settings", "PrinterName_DrvPrinterEvent", "ProfileIndex",
// "RegistUserInfo"), the per-user custom paper file and the driver's DEVMODE; no password leaves
// it in a DEVMODE or a stored value.
//
// Entries (each takes the DLL's lock where it touches process-wide state):
//   DllMain                    attach: the lock, the text source, the user's country code;
//                              detach: releases them.
//   DrvPrinterEvent            INITIALIZE, CACHE_REFRESH, ADD_CONNECTION, DELETE (and, fax build,
//                              ATTRIBUTES_CHANGED, CONFIGURATION_UPDATE); TRUE or FALSE.
//   DrvUpgradePrinter          level 1 with a printer that opens with full access: TRUE;
//                              otherwise FALSE, ERROR_INVALID_DATA. Nothing is converted.
//   DrvConvertDevMode          CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT.
//   DevQueryPrintEx            accepts every job.
//   DrvDeviceCapabilities      the DC_ answers of the build; GDI_ERROR for an index it lacks.
//   DrvDocumentPropertySheets  without a PROPSHEETUI_INFO, the DOCUMENTPROPERTYHEADER call:
//                              the DEVMODE size, 1, or -1; with one, the document sheet's
//                              reasons (platform/compstui.h): its pages, the DEVMODE result.
//   DrvDevicePropertySheets    the device sheet (lParamInit a DEVICEPROPERTYHEADER); its
//                              SET_RESULT saves the installed options and communication
//                              settings, -1 when they could not be written.
//   PrinterProperties          the device sheet through "compstui.dll"; TRUE after OK, FALSE
//                              after Cancel or without the sheet host.
#include "platform/compstui.h"
#include "platform/driver_file.h"
#include "platform/printer_interface.h"
#include "platform/spooler_types.h"
#include <type_traits>

#include "platform/types.h"
#include "platformgdi/driver_entries.h"

struct DRIVER_UPGRADE_INFO_1W {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};

SUITE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
SUITE_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
SUITE_EXPORT BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
SUITE_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                    DWORD fMode);
SUITE_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pDQPInfo);
SUITE_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, LPVOID pvOutput,
                                         DEVMODEW* pDevMode);
SUITE_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
SUITE_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
SUITE_EXPORT BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter);

using PFN_DrvUpgradePrinter = decltype(&DrvUpgradePrinter);
using PFN_DrvDevicePropertySheets = decltype(&DrvDevicePropertySheets);
static_assert(std::is_same_v<PFNPROPSHEETUI, decltype(&DrvDocumentPropertySheets)>);
// The other entries' PFN_ types are the spooler's and the engine's (platform/printer_interface.h,
// platformgdi/driver_entries.h); these fail to compile when a shape drifts from them.
static_assert(std::is_same_v<PFN_DllMain, decltype(&DllMain)>);
static_assert(std::is_same_v<PFN_DrvPrinterEvent, decltype(&DrvPrinterEvent)>);
static_assert(std::is_same_v<PFN_DrvConvertDevMode, decltype(&DrvConvertDevMode)>);
static_assert(std::is_same_v<PFN_DevQueryPrintEx, decltype(&DevQueryPrintEx)>);
static_assert(std::is_same_v<PFN_DrvDocumentPropertySheets, decltype(&DrvDocumentPropertySheets)>);
static_assert(std::is_same_v<PFN_PrinterProperties, decltype(&PrinterProperties)>);
static_assert(std::is_same_v<PFN_DrvDeviceCapabilities, decltype(&DrvDeviceCapabilities)>);
