/*
 * Shows the message boxes and modal dialogs of the login flow and hands what the user entered back
 * as plain values. Each dialog is built, run and read inside one call on the GUI thread, so no
 * dialog object outlives that call. Output arguments are filled only after the user accepts.
 */
#include "login_ui.h"

#include "login_dialogs.h"
#include "platform/gui_thread.h"
#include "platform/message_box_window.h"
#include "platform/module.h"
#include "platform/text.h"
#include "ugate_strings.h"
#include "platform/qt_text.h"

using namespace ugate::resources;

namespace ugate {

std::u16string AppName() { return platform::Utf8ToWide(platform::CurrentModulePath().stem().string()); }

void LoginUi::Warn(const std::u16string& text, bool owned) {
  MessageBoxW(owned ? owner_ : nullptr, text.c_str(), AppName().c_str(), MB_OK | MB_ICONWARNING);
}

bool LoginUi::AskReconnect() {
  return MessageBoxW(owner_, Text(IDS_ASK_RECONNECT).c_str(), AppName().c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<Connection> LoginUi::CommSettings(const Connection& current) {
  // `current` counts only on the first run. Port 8080 with ssl 0 fills the HTTP field with 8080
  // and the HTTPS field with its default; later runs show what was last accepted.
  if (!commShown_) {
    secure_ = current.ssl == 1;
    httpPort_ = secure_ ? kDefaultHttpPort : current.port;
    httpsPort_ = secure_ ? current.port : kDefaultHttpsPort;
    commShown_ = true;
  }
  const std::optional<bool> accepted = platform::gui::CallOnGuiThread([&] {
    CUserAuthenCommDlg dialog(owner_, printerEx_);
    dialog.secure_ = secure_;
    dialog.httpPort_ = httpPort_;
    dialog.httpsPort_ = httpsPort_;
    if (dialog.exec() != QDialog::Accepted) return false;
    // Copied back only on acceptance, so a cancelled run leaves the earlier values for the next
    // one.
    secure_ = dialog.secure_;
    httpPort_ = dialog.httpPort_;
    httpsPort_ = dialog.httpsPort_;
    return true;
  });
  if (!accepted.value_or(false)) return std::nullopt;
  return Connection{static_cast<WORD>(secure_ ? httpsPort_ : httpPort_), secure_ ? 1 : 0};
}

bool LoginUi::EditMode(std::u16string& userId, std::u16string& password) {
  const std::optional<bool> accepted = platform::gui::CallOnGuiThread([&] {
    CUserAuthenEditModeDlg dialog(owner_);
    if (dialog.exec() != QDialog::Accepted) return false;
    userId = dialog.userId_.toStdU16String();
    password = dialog.password_.toStdU16String();
    return true;
  });
  return accepted.value_or(false);
}

bool LoginUi::UserMode(const AuthenticationUserInfoW* list, int count, int& selected, std::u16string& password) {
  const std::optional<bool> accepted = platform::gui::CallOnGuiThread([&] {
    CUserAuthenUserModeDlg dialog(owner_, list, count);
    if (dialog.exec() != QDialog::Accepted) return false;
    selected = dialog.selected_;
    password = dialog.password_.toStdU16String();
    return true;
  });
  // An accepted dialog whose selection lies outside 0 to count - 1 counts as cancelled, so after
  // true the caller can index the list with `selected`.
  return accepted.value_or(false) && selected >= 0 && selected < count;
}

}  // namespace ugate
