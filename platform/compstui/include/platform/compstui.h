#pragma once

// The common property sheet (`compstui.so`, loaded by name): CommonPropertySheetUIW hosts a Qt
// sheet (tabs, OK, Cancel, Apply, Help) for a caller's sheet function and its pages.
//
// The sheet function is called with PROPSHEETUI_REASON_INIT (it adds its pages through
// pfnComPropSheet with CPSFUNC_ADD_PROPSHEETPAGEW), then PROPSHEETUI_REASON_GET_INFO_HEADER (the
// sheet's title and flags), then PROPSHEETUI_REASON_SET_RESULT once for each CPSFUNC_SET_RESULT a
// page makes (lParam: a SETRESULT_INFO), and PROPSHEETUI_REASON_DESTROY last; UserData and Result
// of the PROPSHEETUI_INFO are kept between the calls, and Result ends in *pResult.
//
// A page is the widget of its module's dialog table (platform/dialog_table.h: hInstance and the
// template id in pszTemplate). Its procedure (the DLGPROC shape, the page's HWND naming the
// widget) gets WM_INITDIALOG when the page is first shown, with a copy of its PROPSHEETPAGEW
// followed by a PSPINFO; WM_NOTIFY with PSN_SETACTIVE each time it is shown, PSN_APPLY at OK and
// Apply (an answer of PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE in DWLP_MSGRESULT keeps the
// sheet open on that page), PSN_RESET at Cancel, PSN_HELP at Help (only for a page with
// PSP_HASHELP); WM_HELP (a HELPINFO of the focused control) at F1; WM_CONTEXTMENU (wParam: the
// control, or the page for a spot without one or inside a group box; lParam: the screen point) at
// a context-menu click; WM_DESTROY when the sheet closes. SendMessageW (GetParent (page),
// PSM_CHANGED, page, 0) enables Apply. PSUIHDRF_NOAPPLYNOW leaves Apply out.
//
// Activation contexts are kept as handles without effect (platform/activation_context.h).
#include "platform/export.h"
#include "platform/types.h"
#include "platform/window_types.h"

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

// The record a sheet function gets with every call.
struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48);

using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  ULONG_PTR IconID;
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);

// The printer of a device sheet (lParamInit of DrvDevicePropertySheets).
struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCWSTR pszTemplate;  // a template id (MAKEINTRESOURCEW)
  LPCWSTR pszIcon;
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  void* pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
};
static_assert(sizeof(PROPSHEETPAGEW) == 96);

// What follows a page's PROPSHEETPAGEW in the copy its procedure gets at WM_INITDIALOG.
struct PSPINFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hComPropSheet;
  HANDLE hCPSUIPage;
  PFNCOMPROPSHEET pfnComPropSheet;
};
static_assert(sizeof(PSPINFO) == 32);

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};

inline LPCWSTR MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}

inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
inline constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;
inline constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
inline constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;
inline constexpr LONG CPSUI_CANCEL = 0;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;
inline constexpr DWORD CPSUIF_ABOUT_CALLBACK = 0x0004;
inline constexpr ULONG_PTR CPSUI_PDLGPAGE_PRINTERPROP = 3;
inline constexpr WORD DPS_NOPERMISSION = 0x0001;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_HASHELP = 0x0020;
inline constexpr DWORD PSP_USEFUSIONCONTEXT = 0x4000;
inline constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
inline constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
inline constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
inline constexpr UINT PSN_RESET = static_cast<UINT>(-203);
inline constexpr UINT PSN_HELP = static_cast<UINT>(-205);
inline constexpr UINT PSM_CHANGED = 1128;
inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;
inline constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

// Shows the sheet modally on the GUI thread: CPSUI_OK after OK, CPSUI_CANCEL after Cancel;
// ERR_CPSUI_GETLASTERROR when INIT fails, no page was added or there is no GUI thread.
SUITE_EXPORT LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult);
using PFN_CommonPropertySheetUIW = decltype(&CommonPropertySheetUIW);
