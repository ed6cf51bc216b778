/*
 * Loads the authentication library from the running module's own folder and asks it for a queue's
 * device user, the user's password and whether the queue supports authentication. Each query
 * obtains the library through Ugate() and binds its functions by name, so an absent function ends
 * in false or an unchanged block. GetAuthUserInfo fetches user and password together, while
 * FillPassword completes a block that already names its user. IsAuthSupportedPrinter prefers an
 * answer based on the queue's device profile and falls back to asking by name alone.
 */
#include "driverrecord/ugate_binding.h"

#include <cstring>

#include "driverrecord/device_profile.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tavugate/tavugate.h"

namespace driverrecord {

platform::Library Ugate() {
  const std::filesystem::path folder = platform::CurrentModulePath().parent_path();
  // Once loaded it stays for the process's life: unloading it would unload the user interface
  // libraries it brings, whose start-up allocations would then count as lost.
  static const HMODULE pinned = platform::LoadLibraryFrom(folder, std::string_view("tavugate.dll"));
  (void)pinned;
  return platform::Library::LoadFrom(folder, "tavugate.dll");
}

bool GetAuthUserInfo(const std::u16string& printerName, AuthUserInfo& info) {
  if (printerName.empty()) return false;
  platform::Library ugate = Ugate();
  auto getUser = ugate.Bind<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW");
  auto getPassword = ugate.Bind<PFN_GetUserPasswordW>("GetUserPasswordW");
  if (getUser == nullptr || getPassword == nullptr) return false;
  AuthenticationUserInfoW user{};
  if (!getUser(printerName.c_str(), &user)) return false;
  // Copied only after the lookup succeeded, so an unknown queue leaves the caller's block
  // untouched. If the password call then fails, the result is false although the user is already
  // filled in.
  info.User = user;
  std::memset(info.Password, 0, sizeof info.Password);
  DWORD needed = 0;
  return getPassword(printerName.c_str(), info.User.UserName, info.Password, sizeof info.Password, &needed) != FALSE;
}

void FillPassword(const std::u16string& printerName, AuthUserInfo& info) {
  // A password already present is kept, and without a user name there is nothing to ask for.
  if (info.Password[0] != 0 || info.User.UserName[0] == 0) return;
  platform::Library ugate = Ugate();
  if (auto getPassword = ugate.Bind<PFN_GetUserPasswordW>("GetUserPasswordW")) {
    DWORD needed = 0;
    // The size goes in as bytes, not characters. A failed call may leave part of a text, so the
    // buffer is cleared.
    if (!getPassword(printerName.c_str(), info.User.UserName, info.Password, sizeof info.Password, &needed))
      std::memset(info.Password, 0, sizeof info.Password);
  }
}

bool IsAuthSupportedPrinter(const std::u16string& printerName, const std::u16string& driverIni) {
  if (printerName.empty()) return false;
  platform::Library ugate = Ugate();
  if (auto ex = ugate.Bind<PFN_IsSupportedPrinterExW>("IsSupportedPrinterExW")) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (OpenPrinterW(printerName.c_str(), &printer, &use)) {
      // The index is fetched before the handle closes; -1 means no usable profile and leads to the
      // plain question below.
      const int index = ProfileIndex(printer, driverIni);
      ClosePrinter(printer);
      if (index >= 0) {
        const std::u16string ini = ProfileIni(driverIni, index);
        AuthenticationPrinterExW record{};
        record.Flags = 7;
        record.PrinterName = printerName.c_str();
        // A profile without the key counts as 7; Protocol=0 is passed on as 0.
        record.PortKinds = static_cast<WORD>(GetPrivateProfileIntW(u"Function", u"Protocol", 7, ini.c_str()));
        record.SecureOff = static_cast<WORD>(GetPrivateProfileIntW(u"Function", u"SSL", 0, ini.c_str()));
        return ex(&record) != FALSE;
      }
    }
  }
  auto plain = ugate.Bind<PFN_IsSupportedPrinterW>("IsSupportedPrinterW");
  return plain != nullptr && plain(printerName.c_str()) != FALSE;
}

}  // namespace driverrecord
