// The interface DLL's exports. Both builds have them; the fax build is compiled with
// QX71X_FAX_BUILD.
#include "build_column.h"
#include "capabilities.h"
#include "devmode.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "printer_events.h"
#include "property_sheets.h"
#include "qx71xpui/qx71xpui.h"
#include "ui_state.h"
#include "web_helper.h"

namespace {

using namespace qx71xpui;

#ifdef QX71X_FAX_BUILD
constexpr UiBuild kBuild = UiBuild::Fax;
#else
constexpr UiBuild kBuild = UiBuild::Printer;
#endif

// The build is chosen as the module loads, before any entry runs.
[[maybe_unused]] const bool buildSelected = (SelectBuild(kBuild), true);

// A null name becomes an empty string, because building a std::u16string from a null pointer is
// undefined. The exports therefore pass a real string on in both cases.
std::u16string NameOf(LPCWSTR name) { return name != nullptr ? std::u16string(name) : std::u16string(); }

}  // namespace

SUITE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The failure result carries FALSE alone, while the guarded driver entries below pair theirs
  // with ERROR_NOT_ENOUGH_MEMORY.
  return platform::GuardExport(
      [&]() -> BOOL {
        // Thread attach and detach match neither test and simply return TRUE.
        if (reason == DLL_PROCESS_ATTACH) AttachProcess(instance);
        if (reason == DLL_PROCESS_DETACH) DetachProcess();
        return TRUE;
      },
      platform::FailWith<BOOL>(FALSE));
}

SUITE_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  // The two unnamed parameters are ignored. No global lock is taken at this level, unlike in
  // DrvConvertDevMode and DrvDeviceCapabilities.
  return platform::GuardExport([&] { return PrinterEvent(NameOf(pPrinterName), DriverEvent); },
                               platform::FailWith<BOOL>(FALSE, ERROR_NOT_ENOUGH_MEMORY));
}

SUITE_EXPORT BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  return platform::GuardExport([&] { return UpgradePrinter(Level, pDriverUpgradeInfo); },
                               platform::FailWith<BOOL>(FALSE, ERROR_NOT_ENOUGH_MEMORY));
}

SUITE_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                    DWORD fMode) {
  return platform::GuardExport(
      [&] {
        // The guard is local to the lambda, so the lock covers the whole conversion, the copying
        // of the name included, and is released as the lambda ends.
        LockGuard guard(GlobalLock());
        return ConvertDevmode(NameOf(pPrinterName), pdmIn, pdmOut, pcbNeeded, fMode);
      },
      platform::FailWith<BOOL>(FALSE, ERROR_NOT_ENOUGH_MEMORY));
}

// TRUE tells the spooler that the job can print. The structure is not read, so no job is held back
// here.
SUITE_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO*) { return TRUE; }

SUITE_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, LPVOID pvOutput,
                                         DEVMODEW* pDevMode) {
  return platform::GuardExport(
      [&] {
        LockGuard guard(GlobalLock());
        // The failure value 0xFFFFFFFF is -1 as a DWORD, the failure answer of device
        // capabilities. Zero would not do, since it can be a genuine answer.
        return DeviceCapabilities(hPrinter, NameOf(pDeviceName), iDevCap, pvOutput, pDevMode);
      },
      platform::FailWith<DWORD>(0xFFFFFFFF, ERROR_NOT_ENOUGH_MEMORY));
}

SUITE_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  return platform::GuardExport([&] { return DocumentPropertySheets(pPSUIInfo, lParam); },
                               platform::FailWith<LONG>(-1, ERROR_NOT_ENOUGH_MEMORY));
}

SUITE_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
  return platform::GuardExport([&] { return DevicePropertySheets(pPSUIInfo, lParam); },
                               platform::FailWith<LONG>(-1, ERROR_NOT_ENOUGH_MEMORY));
}

SUITE_EXPORT BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  // The exported entry itself is handed over as the sheet callback, so calls made through that
  // pointer also run inside the guard of DrvDevicePropertySheets.
  return platform::GuardExport([&] { return ShowPrinterProperties(hWnd, hPrinter, &DrvDevicePropertySheets); },
                               platform::FailWith<BOOL>(FALSE, ERROR_NOT_ENOUGH_MEMORY));
}
