#include "driver_files.h"

#include "build_column.h"
#include <cstring>

#include "platform/module.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "tavugate/tavugate.h"

namespace qx71xpgd {

namespace {

// A name from a settings value used as a file name: one plain name, no folders.
bool PlainFileName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\:") == std::u16string::npos;
}

}  // namespace

std::filesystem::path DriverFolder() { return platform::CurrentModulePath().parent_path(); }

platform::Library Ugate() {
  // Once loaded it stays for the process's life: unloading it would unload the user interface
  // libraries it brings, whose start-up allocations would then count as lost.
  static const HMODULE pinned = platform::LoadLibraryFrom(DriverFolder(), std::string_view("tavugate.dll"));
  (void)pinned;
  return platform::Library::LoadFrom(DriverFolder(), "tavugate.dll");
}

std::u16string DriverIni() { return platform::Utf8ToWide((DriverFolder() / Column().driverIni).string()); }

int IniInt(const char16_t* section, const char16_t* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, DriverIni().c_str()));
}

int ProfileIndex(HANDLE printer) {
  DWORD type = 0, needed = 0, value = 0;
  if (GetPrinterDataW(printer, u"ProfileIndex", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) != 0 ||
      type != REG_DWORD || needed != sizeof value)
    return -1;
  return static_cast<INT>(value) < 0 ? -1 : static_cast<int>(value);
}

std::u16string ProfileIni(int index) {
  const std::u16string key = u"Profile" + platform::Utf8ToWide(std::to_string(index + 1));
  WCHAR name[65] = {};
  GetPrivateProfileStringW(u"MultiDevice", key.c_str(), u"", name, 65, DriverIni().c_str());
  if (!PlainFileName(name)) return DriverIni();
  return platform::Utf8ToWide((DriverFolder() / platform::WideToUtf8(name)).string());
}

bool ProfilesInUse() { return IniInt(u"MultiDevice", u"Count", 0) != 0; }

bool GetAuthUserInfo(const std::u16string& printerName, driverrecord::AuthUserInfo& info) {
  platform::Library ugate = Ugate();
  auto getUser = ugate.Bind<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW");
  auto getPassword = ugate.Bind<PFN_GetUserPasswordW>("GetUserPasswordW");
  if (getUser == nullptr || getPassword == nullptr) return false;
  AuthenticationUserInfoW user{};
  if (!getUser(printerName.c_str(), &user)) return false;
  info.User = user;
  std::memset(info.Password, 0, sizeof info.Password);
  DWORD needed = 0;
  return getPassword(printerName.c_str(), info.User.UserName, info.Password, sizeof info.Password, &needed) != FALSE;
}

void FillPassword(const std::u16string& printerName, driverrecord::AuthUserInfo& info) {
  if (info.Password[0] != 0 || info.User.UserName[0] == 0) return;
  platform::Library ugate = Ugate();
  if (auto getPassword = ugate.Bind<PFN_GetUserPasswordW>("GetUserPasswordW")) {
    DWORD needed = 0;
    if (!getPassword(printerName.c_str(), info.User.UserName, info.Password, sizeof info.Password, &needed))
      std::memset(info.Password, 0, sizeof info.Password);
  }
}

bool IsAuthSupportedPrinter(const std::u16string& printerName) {
  platform::Library ugate = Ugate();
  if (auto ex = ugate.Bind<PFN_IsSupportedPrinterExW>("IsSupportedPrinterExW")) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (OpenPrinterW(printerName.c_str(), &printer, &use)) {
      const int index = ProfileIndex(printer);
      ClosePrinter(printer);
      if (index >= 0) {
        const std::u16string ini = ProfileIni(index);
        AuthenticationPrinterExW record{};
        record.Flags = 7;
        record.PrinterName = printerName.c_str();
        record.PortKinds = static_cast<WORD>(GetPrivateProfileIntW(u"Function", u"Protocol", 7, ini.c_str()));
        record.SecureOff = static_cast<WORD>(GetPrivateProfileIntW(u"Function", u"SSL", 0, ini.c_str()));
        return ex(&record) != FALSE;
      }
    }
  }
  auto plain = ugate.Bind<PFN_IsSupportedPrinterW>("IsSupportedPrinterW");
  return plain != nullptr && plain(printerName.c_str()) != FALSE;
}

}  // namespace qx71xpgd
