#pragma once

// The state of one open property sheet (`SheetContext`), from its INIT call to its DESTROY call,
// and the work the document and device sheets share without widgets: the settings the pages edit,
// the apply of a document page, the sheet results and the DEVMODE copies they write. A document
// sheet and a device sheet may be open at once; each keeps its own context.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "build_column.h"
#include "driverrecord/records.h"
#include "platform/compstui.h"
#include "platform/printer_interface.h"
#include "qx71xpui/setting_rules.h"

namespace qx71xpui {

// The record every page gets as its lParam, laid out as the common property sheet's
// COMPROPSHEETUI; pages read only UserData (their SheetContext).
struct PageParameters {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  LPCWSTR pCallerName;
  ULONG_PTR UserData;
  LPCWSTR pHelpFile;
  void* pfnCallBack;
  void* pOptItem;
  ULONG_PTR pDlgPage;
  WORD cOptItem;
  WORD cDlgPage;
  ULONG_PTR IconID;
  LPCWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
};
static_assert(sizeof(PageParameters) == 128);

inline constexpr INT kDocumentSheet = 1;
inline constexpr INT kDeviceSheet = 0;

struct SheetContext {
  INT kind = kDeviceSheet;
  HANDLE printer = nullptr;  // the spooler's, not owned
  std::u16string printerName;
  std::u16string port;  // the queue's port, read at INIT
  // The working settings of the build: the printer form or the fax form.
  driverrecord::PrinterData settings{};
  driverrecord::fax::PrinterData faxSettings{};
  DOCUMENTPROPERTYHEADER* header = nullptr;  // document sheet only
  std::unique_ptr<PageParameters> pageParameters;
  std::vector<BYTE> devmode;  // the working DEVMODE, DevmodeSize() bytes
  PFNCOMPROPSHEET pfnComPropSheet = nullptr;
  HANDLE hComPropSheet = nullptr;
  bool administrator = false;
  HANDLE activationContext = nullptr;
  HMODULE profileModule = nullptr;
  int profileIndex = -1;
};

// The working settings in the build's form.
inline driverrecord::PrinterData& SettingsOf(SheetContext& context, PrinterForms) { return context.settings; }
inline driverrecord::fax::PrinterData& SettingsOf(SheetContext& context, FaxForms) { return context.faxSettings; }

// The groups both record forms share, in the build's working settings.
struct SettingGroups {
  driverrecord::PaperSettings& PaperSettings;
  driverrecord::LayoutSettings& LayoutSettings;
  driverrecord::QualitySettings& QualitySettings;
  driverrecord::DeviceOptions& DeviceOptions;
  INT& DefaultCopies;
};
inline SettingGroups GroupsOf(SheetContext& context) {
  return WithForms([&](auto forms) {
    auto& record = SettingsOf(context, forms);
    return SettingGroups{record.PaperSettings, record.LayoutSettings, record.QualitySettings, record.DeviceOptions,
                         record.DefaultCopies};
  });
}

// The working settings as the setting rules see them.
inline RuleRecord RulesOf(SheetContext& context) {
  return WithForms([&](auto forms) { return RuleRecord(&SettingsOf(context, forms)); });
}

// A new context for the printer: its stored settings (or the defaults), the profile module, the
// activation context and the administrator flag. `input` may be null.
std::unique_ptr<SheetContext> CreatePropertySheetContext(const std::u16string& name, HANDLE printer,
                                                         const DEVMODEW* input);
// Frees the context and what it holds; null is ignored.
void DestroyPropertySheetContext(SheetContext* context);
// The page parameter record of the context's pages, kept in the context.
PageParameters* BuildPageParameters(SheetContext& context);

// The document sheet's settings at INIT, after the context was made: the caller's DEVMODEs merged,
// the installed options and communication settings of the queue, the layout switched off for a
// file, share or web port, the shift cleared when the device profile has none.
void PrepareDocumentSettings(SheetContext& context, const std::u16string& port);
// Ports on which the layout features (zoom, fit, Combine, separator line, booklet) are off.
bool IsLayoutFreePort(std::u16string_view port);

// The shared apply of the document pages: the public choices, the cached groups, the custom
// papers; then the queue's "PrinterData" (DM_USER_DEFAULT) or the caller's output DEVMODE. False
// when the queue's value could not be written.
bool ApplyDocumentSettings(SheetContext& context);
// The document sheet's SET_RESULT; -1 without an output DEVMODE, else 1.
LONG SetDocumentResult(SheetContext& context, LRESULT result);
// The device sheet's SET_RESULT: the stored record with the context's installed options and
// communication settings saved back. False when it could not be written.
bool SetDeviceResult(SheetContext& context);

// Copies the public part up to the smaller dmSize and the private part up to the smaller
// dmDriverExtra, keeping the target's dmDriverVersion, dmSize and dmDriverExtra; the bytes copied.
std::size_t CopyDevmode(const DEVMODEW& from, DEVMODEW& to);
// The result into the output: without an input the smaller whole size of result and output;
// else the output takes the smaller spec version and size pair and the smaller driver version
// and private size pair of input and result, then CopyDevmode. TRUE when bytes were copied.
BOOL CopyDevmodeToOutput(const DEVMODEW& result, const DEVMODEW* input, DEVMODEW& output);

// QualitySettings.Density from the queue's "DitherContrast" pair, when it has one.
void ApplyDitherContrast(HANDLE printer, driverrecord::QualitySettings& quality);

}  // namespace qx71xpui
