#pragma once

// htmlhelp.so, loaded by name: the HTML Help viewer's entry for a program's compiled help file
// (".chm"), over libchm. A file is named by its path, and a file inside it by the path, "::" and
// its name ("C:/help/driver.chm::/txt\popup.txt"; either slash). Shown here:
//   HH_INITIALIZE (dwData: a DWORD that receives the cookie), HH_UNINITIALIZE (the cookie).
//   HH_HELP_CONTEXT: the topic the help file maps the context id dwData to (its [MAP]/[ALIAS]
//     tables), in a help window; HH_DISPLAY_TOPIC: the topic named in the path.
//   HH_DISPLAY_TEXT_POPUP: an HH_POPUP (dwData): its pszText, or the topic idString of the text
//     popup file named in the path (".topic <id>" lines, each followed by its text; hinst is not
//     read), in a popup whose top centre is pt (the cursor when pt is -1,-1), in pszFont ("face,
//     points, charset, BOLD ITALIC UNDERLINE", each part optional) through the platform's
//     LOGFONTW conversion.
//   HH_TP_HELP_WM_HELP, HH_TP_HELP_CONTEXTMENU: dwData is a table of control id and topic id
//     pairs ended by a 0 pair; the popup of the calling control's topic (its id is its decimal
//     objectName, or 1, 2, 9 for IDOK, IDCANCEL, IDHELP), at once or after "What's This?" of a
//     context menu at the cursor.
//   HH_CLOSE_ALL: closes every help window and popup.
// The windows belong to the GUI thread (platform/gui_thread.h); the answer is the window's HWND,
// or null with the thread's last error: ERROR_FILE_NOT_FOUND for a missing file, topic or popup
// text, ERROR_INVALID_DATA for a help file or popup file that is malformed, ERROR_INVALID_PARAMETER
// for a missing argument or an unknown command, ERROR_NOT_SUPPORTED without a GUI thread.
#include "platform/export.h"
#include "platform/types.h"
#include "platformgdi/text_metrics.h"

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_DISPLAY_TEXT_POPUP = 0x000E;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_TP_HELP_CONTEXTMENU = 0x0010;
inline constexpr UINT HH_TP_HELP_WM_HELP = 0x0011;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;
inline constexpr UINT HH_INITIALIZE = 0x001C;
inline constexpr UINT HH_UNINITIALIZE = 0x001D;

struct HH_POPUP {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCWSTR pszText;
  POINT pt;
  COLORREF clrForeground;  // -1: the default
  COLORREF clrBackground;  // -1: the default
  RECT rcMargins;          // -1 each: the default
  LPCWSTR pszFont;
};
static_assert(sizeof(HH_POPUP) == 72);

SUITE_EXPORT HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
using PFN_HtmlHelpW = decltype(&HtmlHelpW);
