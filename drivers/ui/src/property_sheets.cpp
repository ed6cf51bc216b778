/*
 * Builds and runs the driver's two property sheets and answers document property calls that need
 * no window. The common property sheet calls an entry function again and again with a reason; INIT
 * creates a SheetContext, stores it in UserData and adds the pages, and later reasons fetch it
 * from there until DESTROY frees it. The page lists depend on whether this is the fax or the
 * printer build. DocumentPropertySheets also checks or rebuilds the caller's DEVMODE before any
 * page sees it, and ShowPrinterProperties starts the device sheet through compstui.dll.
 */
#include "property_sheets.h"

#include <cstring>
#include <span>
#include <vector>

#include "about_page.h"
#include "communication_settings_page.h"
#include "extended_functions_page.h"
#include "fax_settings_page.h"
#include "help.h"
#include "build_column.h"
#include "devmode.h"
#include "destination_page.h"
#include "device_options_page.h"
#include "page_layout_page.h"
#include "custom_size_dialog.h"
#include "layout_dialogs.h"
#include "option_dialogs.h"
#include "paper_page.h"
#include "other_page.h"
#include "paper_list.h"
#include "print_quality_page.h"
#include "platform/dialog_table.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "queue_data.h"
#include "sheet_context.h"
#include "ui_state.h"
#include "ui_text.h"
#include "web_helper.h"

namespace qx71xpui {

namespace {

constexpr UINT kAboutPage = 112;
constexpr UINT kOtherPage = 123;
// Lowest dmSize accepted for an input DEVMODE. Together with the private size check it ensures the
// buffer is large enough for ValidateOrRebuild to write a whole DEVMODE into it.
constexpr WORD kMinimumDevmodeSize = 220;

// The templates compiled into this module.
const platform::gui::DialogTableEntry kDialogs[] = {
    {101, &MakePaperPage},
    {102, &MakePageLayoutPage},
    {114, &MakeFaxPaperPage},
    {106, &MakeAboutDialog},
    {kAboutPage, &MakeAboutPage},
    {118, &MakeAdvancedOptionsDialog},
    {120, &MakeCoverSheetSettingsDialog},
    {108, &MakeLayoutSettingsDialog},
    {110, &MakeBindingMarginDialog},
    {111, &MakeDuplexBindingMarginDialog},
    {107, &MakeEditCustomSizeDialog},
    {103, &MakePrintQualityPage},
    {104, &MakeDestinationPage},
    {105, &MakeDeviceOptionsPage105},
    {117, &MakeDeviceOptionsPage117},
    {121, &MakeDeviceOptionsPage121},
    {122, &MakeDeviceOptionsPage122},
    {kOtherPage, &MakeOtherPage},
    {115, &MakeFaxSettingsPage},
    {116, &MakeExtendedFunctionsPage},
    {119, &MakeCommunicationSettingsPage},
};
const platform::gui::ModuleDialogTable g_dialogs(kDialogs);

// The pages of each sheet, in order.
constexpr SheetPageEntry kPrinterDocumentPages[] = {{101, &PaperPageProc, 10001},
                                                    {102, &PageLayoutPageProc, 10002},
                                                    {103, &PrintQualityPageProc, 10003},
                                                    {104, &DestinationPageProc, 10004},
                                                    {116, &ExtendedFunctionsPageProc, 10014}};
constexpr SheetPageEntry kAboutEntry = {kAboutPage, &AboutDlgProc, 10006};

// The device sheet's pages: the printer build's Device Options in its template, then About.
std::vector<SheetPageEntry> DevicePages() {
  if (FaxBuild()) return {{119, &CommunicationSettingsPageProc, 12400}, kAboutEntry};
  return {{DeviceOptionsTemplate(), &DeviceOptionsPageProc, 10005}, kAboutEntry};
}

constexpr SheetPageEntry kFaxDocumentPages[] = {{114, &FaxPaperPageProc, 10012}, {115, &FaxSettingsPageProc, 10013}};

// Returns a fresh list for each sheet, so the "Other" switch of the ini file is read whenever a
// document sheet opens; the page comes last and exists in the printer build only.
std::vector<SheetPageEntry> DocumentPages() {
  if (FaxBuild()) return {std::begin(kFaxDocumentPages), std::end(kFaxDocumentPages)};
  std::vector<SheetPageEntry> pages(std::begin(kPrinterDocumentPages), std::end(kPrinterDocumentPages));
  if (IniInt(u"UI", u"Other", 0) != 0) pages.push_back({kOtherPage, &OtherPageProc, 10017});
  return pages;
}

// Version 5.0 exactly; 5.1 and later do not count.
bool IsWindows2000() {
  const platform::VersionInfo version = platform::CurrentVersionInfo();
  return version.platformId == VER_PLATFORM_WIN32_NT && version.major == 5 && version.minor == 0;
}

// Gives null before INIT has stored the context and after EndSheet has cleared it, so callers that
// can run then must test the result.
SheetContext* ContextOf(const PROPSHEETUI_INFO* info) { return reinterpret_cast<SheetContext*>(info->UserData); }

// The sheet's header; its title is the printer's name, which the host follows with "Properties".
void FillHeader(PROPSHEETUI_INFO_HEADER& header, SheetContext* context, bool keepParent) {
  header.cbSize = sizeof header;
  header.Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
  // The title points into the context's own string, which therefore has to outlive the host's use
  // of the header. Without a name the title stays null.
  header.pTitle = context != nullptr && !context->printerName.empty() ? context->printerName.data() : nullptr;
  // The document sheet clears the parent window, the device sheet keeps the one the host filled
  // in.
  if (!keepParent) header.hWndParent = nullptr;
  header.hInst = platform::CurrentModule();
  header.IconID = 0;
}

// Offers one page to the common property sheet, with help when the driver has a help file; its
// answer (0: refused).
LONG_PTR AddPage(SheetContext& context, const SheetPageEntry& entry, std::u16string& title, bool help) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  // When the text source is open the page title comes from it and replaces the template's caption;
  // otherwise the caption stays.
  const bool texts = UiTextSourceOpen();
  if (texts) page.dwFlags |= PSP_USETITLE;
  // Help is offered where there is a help file to show it from.
  if (entry.templateId != kOtherPage && entry.templateId != kAboutPage && help) page.dwFlags |= PSP_HASHELP;
  // INVALID_HANDLE_VALUE is what a failed creation of an activation context returns, so it is
  // ruled out along with null.
  if (context.activationContext != nullptr && context.activationContext != INVALID_HANDLE_VALUE) {
    page.dwFlags |= PSP_USEFUSIONCONTEXT;
    page.hActCtx = context.activationContext;
  }
  // The templates are compiled into this module, also when a profile's resource library is loaded.
  page.hInstance = platform::CurrentModule();
  page.pszTemplate = MAKEINTRESOURCEW(entry.templateId);
  if (texts) {
    // The text goes into the caller's string, because pszTitle only points at it and it must still
    // be alive during the call below.
    title = LoadUiText(entry.titleId);
    page.pszTitle = title.c_str();
  }
  page.pfnDlgProc = entry.procedure;
  // The page procedures receive the shared page parameters through lParam, so BuildPageParameters
  // has to succeed before any page is added.
  page.lParam = reinterpret_cast<LPARAM>(context.pageParameters.get());
  // Needs the callback and handle copied from the host's info into the context during INIT.
  return context.pfnComPropSheet(context.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
}

// The input DEVMODE is the build's and usable; else it is rebuilt in place from the queue's record.
template <class F>
void ValidateOrRebuild(DEVMODEW& input, const std::u16string& printerName, HANDLE printer) {
  // Validation works on a copy, so an input that passes is left byte for byte as the caller gave
  // it. The caller must have checked both size fields first, since the copies move a whole build
  // DEVMODE.
  typename F::Devmode copy{};
  if (input.dmSize == sizeof(DEVMODEW)) {
    std::memcpy(&copy, &input, sizeof copy);
    if (ValidateDevmode(copy)) return;
  }
  // Also reached when dmSize is larger than the known structure: such an input passes the caller's
  // minimum but is replaced by the queue's settings.
  typename F::Record stored{};
  StoredOrDefault(printerName, printer, stored);
  DevmodeFromPrinterData(copy, &stored);
  std::memcpy(&input, &copy, sizeof copy);
}

// Tells whether the output buffer already holds a valid DEVMODE of this build. The sizes are
// compared before the copy, which would otherwise read past a shorter structure; the output itself
// is not changed.
template <class F>
bool OutputUsable(const DEVMODEW& output) {
  if (output.dmSize != sizeof(DEVMODEW) || output.dmDriverExtra < Column().privateSize) return false;
  typename F::Devmode copy{};
  std::memcpy(&copy, &output, sizeof copy);
  return ValidateDevmode(copy);
}

// DESTROY of either sheet: the fax build ends the web port monitor's program first.
LONG EndSheet(PROPSHEETUI_INFO& info) {
  if (FaxBuild()) TerminateWebMonitorHelper();
  DestroyPropertySheetContext(ContextOf(&info));
  // Cleared so that a later call finds no context instead of a freed one.
  info.UserData = 0;
  return 1;
}

// Fills the document sheet. The place where it fails decides who frees the context: until UserData
// is set the caller does, afterwards EndSheet does on DESTROY.
LONG DocumentInit(PROPSHEETUI_INFO& info, DOCUMENTPROPERTYHEADER& header, SheetContext* context) {
  // With neither an input nor an output DEVMODE there is nothing to edit or to write to. UserData
  // is still 0 here, so DocumentPropertySheets destroys the context.
  if (header.pdmIn == nullptr && header.pdmOut == nullptr) return -1;
  info.UserData = reinterpret_cast<ULONG_PTR>(context);
  // The context keeps the address of the host's header, not a copy, so the header has to stay
  // valid while the sheet is open.
  context->header = &header;
  context->kind = kDocumentSheet;
  PrepareDocumentSettings(*context, context->port);
  // Without page parameters the call still reports success, but no page is added.
  if (BuildPageParameters(*context) == nullptr) return 1;
  context->pfnComPropSheet = info.pfnComPropSheet;
  context->hComPropSheet = info.hComPropSheet;
  std::u16string title;
  const bool help = HelpFileAvailable(context->printer);
  for (const SheetPageEntry& entry : DocumentPages()) {
    if (AddPage(*context, entry, title, help) == 0) return -1;
    // Set as soon as one page is in; a page refused later still ends the call with -1.
    info.Result = 1;
  }
  return 1;
}

}  // namespace

// Entry for printing preferences and an application's document properties. The part before the
// switch runs for every reason, so the header, the queue names and the input DEVMODE are checked
// on each call, not only on INIT.
LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  // Held while the shared UI state is reset, the DEVMODE is checked and the context is created;
  // both calls of FillDocumentDevmode below happen under it.
  std::unique_lock lock(GlobalLock());
  ReadCountryCode();
  // Reset on each call so that a mark left by an earlier document does not carry over to this one.
  CustomPapers().fromDevmode = false;
  // Without a sheet to show, lParam is the document header itself and the DEVMODE is filled
  // directly.
  if (info == nullptr) {
    if (lParam == 0) return -1;
    if (FaxBuild()) StartWebHelper();
    return FillDocumentDevmode(*reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
  }
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return -1;
  const auto names = ReadQueueNames(header->hPrinter);
  if (!names) return -1;
  // The name the caller used wins over the one the spooler reports for the handle.
  const std::u16string printerName = header->pszPrinterName != nullptr ? header->pszPrinterName : names->printer;
  if (header->pdmIn != nullptr) {
    // Both parts must be large enough before anything is read or rebuilt in place; a shorter
    // buffer would be overrun by the rebuild.
    if (header->pdmIn->dmSize < kMinimumDevmodeSize || header->pdmIn->dmDriverExtra < Column().privateSize) return -1;
    WithForms([&](auto forms) { ValidateOrRebuild<decltype(forms)>(*header->pdmIn, printerName, header->hPrinter); });
  }
  // Windows 2000 asks a prompt that fills a buffer to keep it as the user's default as well.
  constexpr DWORD kPromptedBuffer = DM_OUT_BUFFER | DM_IN_PROMPT | DM_IN_BUFFER;
  // All three flags have to be present: a prompt without an output buffer keeps its mode.
  if (IsWindows2000() && (header->fMode & kPromptedBuffer) == kPromptedBuffer) header->fMode |= DM_USER_DEFAULT;
  SheetContext* context = nullptr;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    // The sheet writes its result into the output: a smaller buffer than the DEVMODE is refused.
    if (header->pdmOut != nullptr && !OutputFits(header->cbOut)) return -1;
    // With no input the output serves as the starting point, so one that does not hold a valid
    // DEVMODE is filled first.
    if (header->pdmIn == nullptr && header->pdmOut != nullptr &&
        !WithForms([&](auto forms) { return OutputUsable<decltype(forms)>(*header->pdmOut); })) {
      // A copy of the header carries the changed mode, so the caller's fMode keeps its prompt
      // flags.
      DOCUMENTPROPERTYHEADER fill = *header;
      fill.fMode = DM_OUT_BUFFER;
      FillDocumentDevmode(fill);
    }
    // Ownership leaves the smart pointer here; DocumentInit places the raw pointer in UserData,
    // and EndSheet frees it.
    context = CreatePropertySheetContext(printerName, header->hPrinter, header->pdmIn).release();
    context->port = names->port;
  } else {
    context = ContextOf(info);
  }
  // Released before the pages are added and the results handled, so the lock is not held while the
  // host is called back.
  lock.unlock();

  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      const LONG result = DocumentInit(*info, *header, context);
      // Frees the context only if it never reached UserData; once it is there, freeing it here as
      // well would destroy it twice.
      if (result < 0 && info->UserData == 0) DestroyPropertySheetContext(context);
      return result;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      FillHeader(*reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam), context, false);
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      return EndSheet(*info);
    case PROPSHEETUI_REASON_SET_RESULT: {
      if (context == nullptr) return -1;
      const LRESULT result = reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result;
      // The result is passed to the host only after the context has accepted it; on failure
      // info->Result keeps its old value.
      if (SetDocumentResult(*context, result) < 0) return -1;
      info->Result = static_cast<ULONG_PTR>(result);
      return 1;
    }
    default:
      return 1;
  }
}

// Entry for the printer's properties. Unlike the document entry it needs a sheet to work on and
// refuses a null info, and a reason it does not know answers -1.
LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) return -1;
  const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return -1;
  SheetContext* context = ContextOf(info);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      const std::u16string name = header->pszPrinterName != nullptr ? header->pszPrinterName : u"";
      context = CreatePropertySheetContext(name, header->hPrinter, nullptr).release();
      // Stored before the step that can fail, so a context whose page parameters could not be
      // built is still reachable for DESTROY.
      info->UserData = reinterpret_cast<ULONG_PTR>(context);
      if (BuildPageParameters(*context) == nullptr) return -1;
      context->pfnComPropSheet = info->pfnComPropSheet;
      context->hComPropSheet = info->hComPropSheet;
      context->kind = kDeviceSheet;
      info->Result = 0;
      LONG_PTR last = 0;
      std::u16string title;
      const bool help = HelpFileAvailable(context->printer);
      for (const SheetPageEntry& entry : DevicePages()) last = AddPage(*context, entry, title, help);
      return last != 0 ? 1 : -1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      FillHeader(*reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam), context, true);
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      return EndSheet(*info);
    case PROPSHEETUI_REASON_SET_RESULT:
      // A record that could not be saved is reported to the page that asked, which keeps the sheet open.
      if (context != nullptr && !SetDeviceResult(*context)) return -1;
      return 1;
    default:
      return -1;
  }
}

// Shows the device sheet modally. The header and the name it points to are locals, which works
// because the call to the host returns only after the sheet has closed.
BOOL ShowPrinterProperties(HWND parent, HANDLE printer, PFNPROPSHEETUI deviceSheets) {
  DEVICEPROPERTYHEADER header{sizeof header, 0, printer, nullptr};
  {
    // The block ends the lock before the sheet opens; otherwise it would be held for as long as
    // the user keeps the window open.
    LockGuard guard(GlobalLock());
    const DWORD allowed = 1;
    std::u16string permission = u"Permission";
    // The write is a probe: if the spooler refuses it, the user may not change the queue and the
    // sheet is told so by DPS_NOPERMISSION.
    if (SetPrinterDataW(printer, permission.data(), REG_DWORD, reinterpret_cast<const BYTE*>(&allowed),
                        sizeof allowed) != 0)
      header.Flags = DPS_NOPERMISSION;
  }
  const auto names = ReadQueueNames(printer);
  // When the names cannot be read the sheet still opens, with an empty printer name.
  std::u16string name = names ? names->printer : std::u16string();
  header.pszPrinterName = name.data();
  // Kept in a local so the library stays loaded while `show` runs.
  const platform::Library sheetHost = platform::Library::Load("compstui.dll");
  const auto show = sheetHost.Bind<PFN_CommonPropertySheetUIW>("CommonPropertySheetUIW");
  if (show == nullptr) return FALSE;
  DWORD result = 0;
  // A positive answer counts as success; zero and the negative error codes give FALSE.
  return show(parent, deviceSheets, reinterpret_cast<LPARAM>(&header), &result) > 0 ? TRUE : FALSE;
}

}  // namespace qx71xpui
