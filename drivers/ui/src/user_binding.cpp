/*
 * Binds the authentication library's exports by name at each call and turns a missing one into
 * false. The login path needs the password export as well as a dialog, and takes the queue's
 * protocol and SSL settings from its device profile when there is one.
 */
#include "user_binding.h"

#include <cstring>

#include "driverrecord/device_profile.h"
#include "driverrecord/ugate_binding.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "queue_data.h"
#include "tavugate/tavugate.h"
#include "ui_state.h"

namespace qx71xpui {

bool OpenAuthDialog(HWND parent, const std::u16string& printerName, driverrecord::AuthUserInfo& info) {
  platform::Library ugate = driverrecord::Ugate();
  auto getPassword = ugate.Bind<PFN_GetUserPasswordW>("GetUserPasswordW");
  // Checked before a dialog opens, so nobody is asked to log in when the password could not be
  // fetched afterwards.
  if (getPassword == nullptr) return false;
  const BOOL ssl = IsDefaultSsl(printerName) ? TRUE : FALSE;
  AuthenticationUserInfoW user{};
  // `asked` records that the Ex dialog was shown. Without it, cancelling that dialog would bring
  // up the plain one as a second question.
  bool chosen = false, asked = false;
  if (auto ex = ugate.Bind<PFN_OpenAuthenticationDialogExW>("OpenAuthenticationDialogExW")) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (OpenPrinterW(printerName.c_str(), &printer, &use)) {
      const int index = driverrecord::ProfileIndex(printer, DriverIni());
      ClosePrinter(printer);
      // A negative index means the queue has no profile; `asked` then stays false and the plain
      // dialog is used.
      if (index >= 0) {
        const std::u16string ini = driverrecord::ProfileIni(DriverIni(), index);
        AuthenticationPrinterExW record{};
        record.Flags = 7;
        record.PrinterName = printerName.c_str();
        record.PortKinds = static_cast<WORD>(GetPrivateProfileIntW(u"Function", u"Protocol", 7, ini.c_str()));
        record.SecureOff = static_cast<WORD>(GetPrivateProfileIntW(u"Function", u"SSL", 0, ini.c_str()));
        chosen = ex(&record, parent, 0, ssl, TRUE, TRUE, &user) != FALSE;
        asked = true;
      }
    }
  }
  if (!asked)
    if (auto plain = ugate.Bind<PFN_OpenAuthenticationDialogW>("OpenAuthenticationDialogW"))
      chosen = plain(printerName.c_str(), parent, 0, ssl, TRUE, TRUE, &user) != FALSE;
  if (!chosen) return false;
  // The user record is replaced before the password is fetched, so a false result from the last
  // call still leaves the new user in `info`, and callers must go by the result.
  info.User = user;
  std::memset(info.Password, 0, sizeof info.Password);
  DWORD needed = 0;
  return getPassword(printerName.c_str(), info.User.UserName, info.Password, sizeof info.Password, &needed) != FALSE;
}

bool DeleteAuthUserInfo(const std::u16string& printerName) {
  if (printerName.empty()) return false;
  platform::Library ugate = driverrecord::Ugate();
  auto forget = ugate.Bind<PFN_DeleteAuthenticationUserInfoW>("DeleteAuthenticationUserInfoW");
  if (forget == nullptr) return false;
  // The library's own answer is dropped: true means that the call was made, not that a user was
  // forgotten.
  forget(printerName.c_str());
  return true;
}

bool GetAuthUserOptionFlags(const std::u16string& printerName, DWORD& flags) {
  platform::Library ugate = driverrecord::Ugate();
  auto options = ugate.Bind<PFN_GetAuthenticationUserOptionFlagsW>("GetAuthenticationUserOptionFlagsW");
  return options != nullptr && options(printerName.c_str(), &flags) != FALSE;
}

}  // namespace qx71xpui
