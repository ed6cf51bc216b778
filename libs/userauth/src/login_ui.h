#pragma once

// What the login flow shows: message boxes and its three dialogs, run on the GUI thread and owned
// by the caller's window. Without a GUI thread nothing is shown: dialogs count as cancelled and
// the reconnect question as answered No.
#include <optional>
#include <string>

#include "platform/types.h"
#include "tavugate/tavugate.h"
#include "user_store.h"

class QWidget;

namespace ugate {

class LoginUi {
 public:
  LoginUi(HWND owner, const AuthenticationPrinterExW* printerEx)
      : owner_(static_cast<QWidget*>(owner)), printerEx_(printerEx) {}

  // A warning message box; `owned` false shows it without the caller's window as owner.
  void Warn(const std::u16string& text, bool owned = true);
  // Text 10014 with Yes and No; true for Yes.
  bool AskReconnect();
  // The communication settings, starting from `current` the first time and from what the user
  // entered last afterwards; the chosen connection, or nothing when cancelled.
  std::optional<Connection> CommSettings(const Connection& current);
  // The edit mode dialog; false when cancelled.
  bool EditMode(std::u16string& userId, std::u16string& password);
  // The user mode dialog over the list; false when cancelled.
  bool UserMode(const AuthenticationUserInfoW* list, int count, int& selected, std::u16string& password);

 private:
  QWidget* owner_;
  const AuthenticationPrinterExW* printerEx_;
  // What the communication settings dialog holds between its runs.
  bool commShown_ = false;
  bool secure_ = false;
  UINT httpPort_ = 0;
  UINT httpsPort_ = 0;
};

// The library's application name: the base name of its file.
std::u16string AppName();

}  // namespace ugate
