#pragma once

// Message boxes: the request in the Windows shape, and one process-wide hook through which tests
// (or a host without widgets) answer every box. `MessageBoxW` (platform/message_box_window.h)
// asks the hook first. The platform library holds the hook, so a box shown inside a module loaded
// by name reaches the hook the test installed.
#include <functional>
#include <optional>
#include <string>

#include "platform/export.h"
#include "platform/types.h"

// The type: buttons (low four bits), icon (next four), default button, and flags.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_TOPMOST = 0x00040000;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
// The answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace platform {

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = MB_OK;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs the hook (an empty one removes it) and returns the one it replaces.
PLATFORM_API MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The hook's answer, or nothing when no hook is installed.
PLATFORM_API std::optional<int> AnswerByHook(const MessageBoxRequest& request);

// The answer of a box nobody can see: OK for a notice, No or Cancel for a question.
inline int UnseenAnswer(UINT type) {
  if ((type & MB_TYPEMASK) == MB_YESNO) return IDNO;
  return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace platform
