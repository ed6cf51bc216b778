#pragma once

// The records and numbers of window messages (dialog procedures, notifications, help), without
// the functions that send them (platform/window_messages.h in platform_gui).
#include "platform/types.h"

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  struct {
    LONG x;
    LONG y;
  } MousePos;  // screen point
};
static_assert(sizeof(HELPINFO) == 40);

using DLGPROC = INT_PTR (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr int HELPINFO_WINDOW = 1;
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_USER = 16;

// The two 16-bit halves of a message parameter.
inline constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(
      static_cast<DWORD>((static_cast<WORD>(low)) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)));
}
