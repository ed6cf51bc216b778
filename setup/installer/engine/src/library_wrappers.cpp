/*
 * Wraps three optional libraries, for security printing, device search and authentication, whose
 * functions are bound at run time. Each Load first unloads what was there and stores the library
 * and its path only after binding has succeeded, so a failed Load leaves the wrapper empty. The
 * other methods check the bound pointers and report failure when nothing is loaded.
 */
#include "rollout/library_wrappers.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "rollout/ip_address.h"

namespace rollout {
namespace {

// The library at `path`, or an empty one. A full path is loaded from there only.
platform::Library LoadFromPath(const std::u16string& path) {
  return platform::Library(platform::LoadLibraryFrom(std::filesystem::path(), std::u16string_view(path)));
}

// The password buffer of the first read: 32 characters and a terminator.
constexpr DWORD kPasswordBytes = 33 * sizeof(WCHAR);

}  // namespace

// The results tell the cases apart: E_POINTER for no path, E_HANDLE for a library that does not
// load, E_FAIL for one without the function.
HRESULT SecurityPrintLibrary::Load(const char16_t* path) {
  if (!path) return E_POINTER;
  Unload();
  platform::Library library = LoadFromPath(path);
  if (!library) return E_HANDLE;
  if (!library.Bind("TestSecurityPrintW", testSecurityPrint_)) return E_FAIL;
  library_ = std::move(library);
  path_ = path;
  return S_OK;
}

void SecurityPrintLibrary::Unload() {
  path_.clear();
  testSecurityPrint_ = nullptr;
  library_.Free();
}

HRESULT DeviceSearchLibrary::Load(const char16_t* path) {
  if (!path) return E_POINTER;
  Unload();
  platform::Library library = LoadFromPath(path);
  if (!library) return E_HANDLE;
  const bool bound = library.Bind("FHAGetSelectedMFPAddrW", getSelected_) &&
                     library.Bind("FHAGetDetectedMFPAddrW", getDetected_) && library.Bind("FHAFreeMFPAddrW", free_);
  if (!bound) {
    // Binding stops at the first missing function, so earlier pointers may already be set; they
    // must not outlive the local library.
    getSelected_ = nullptr;
    getDetected_ = nullptr;
    free_ = nullptr;
    return E_FAIL;
  }
  library_ = std::move(library);
  path_ = path;
  return S_OK;
}

void DeviceSearchLibrary::FreeResult() {
  // The records come from the library and have to go back to its own free function.
  if (result_ && free_) free_(result_);
  result_ = nullptr;
  resultCount_ = 0;
}

void DeviceSearchLibrary::Unload() {
  path_.clear();
  // Comes before free_ is cleared and the library released, since it calls into the library.
  FreeResult();
  getSelected_ = nullptr;
  getDetected_ = nullptr;
  free_ = nullptr;
  library_.Free();
}

bool DeviceSearchLibrary::SearchWithDialog(HWND window, DWORD& address, WORD& httpPort) {
  if (!getSelected_) return false;
  tagFHAMFPADDRW record{};
  // The dialog starts from the present address in dotted form, highest byte first: 0xC0A8010A
  // becomes 192.168.1.10.
  const std::u16string initial =
      platform::Utf8ToWide(std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF));
  const BOOL chosen = getSelected_(window, &record, FHA_SELECT_ADDRESS_READONLY, initial.c_str(), nullptr);
  if (chosen) {
    const std::u16string_view text(record.IPv4, std::char_traits<char16_t>::length(record.IPv4));
    // Address and port change only when a device was chosen; a text without four parts gives
    // address 0.
    address = CIPAddress(text).ToDword();
    httpPort = record.HTTP;
  }
  return chosen != FALSE;
}

// The wrapper keeps ownership of the returned records: they last until the next SearchDetected,
// FreeResult or Unload, and callers must not free them.
tagFHAMFPADDRW* DeviceSearchLibrary::SearchDetected(HWND window, UINT& count) {
  FreeResult();
  count = 0;
  if (!getDetected_) return nullptr;
  UINT found = 0;
  result_ = getDetected_(window, 0, &found, nullptr);
  resultCount_ = result_ ? found : 0;
  count = resultCount_;
  return result_;
}

HRESULT AuthenticationLibrary::Load(const char16_t* path) {
  if (!path) return E_POINTER;
  Unload();
  platform::Library library = LoadFromPath(path);
  if (!library) return E_HANDLE;
  const auto getApi = library.Bind<PFN_GetAuthenticateAPIW>("GetAuthenticateAPIW");
  // The whole table: every slot the library hands out is one this build knows.
  if (!getApi || !getApi(&table_, sizeof table_)) {
    // A refused call may have filled part of the table, so it is emptied again.
    table_ = {};
    return E_FAIL;
  }
  library_ = std::move(library);
  path_ = path;
  return S_OK;
}

void AuthenticationLibrary::Unload() {
  path_.clear();
  table_ = {};
  library_.Free();
}

bool AuthenticationLibrary::GetUserPassword(const char16_t* printerName, const char16_t* userName,
                                            std::u16string& password) const {
  password.clear();
  std::u16string user;
  if (userName) {
    user = userName;
  } else {
    // Without a user name, the one the library holds for this printer is used.
    AuthenticationUserInfoW info{};
    if (!library_ || !table_.GetAuthenticationUserInfo || !table_.GetAuthenticationUserInfo(printerName, &info))
      return false;
    user.assign(info.UserName, std::char_traits<char16_t>::length(info.UserName));
  }
  if (!table_.GetUserPassword) return false;
  std::vector<WCHAR> buffer(kPasswordBytes / sizeof(WCHAR), u'\0');
  DWORD needed = 0;
  BOOL read = table_.GetUserPassword(printerName, user.c_str(), buffer.data(), kPasswordBytes, &needed);
  // A longer password does not fit: read it again at the size the library names (no NUL counted).
  if (needed + sizeof(WCHAR) > kPasswordBytes) {
    buffer.assign(needed / sizeof(WCHAR) + 1, u'\0');
    read = table_.GetUserPassword(printerName, user.c_str(), buffer.data(),
                                  static_cast<DWORD>(buffer.size() * sizeof(WCHAR)), &needed);
  }
  // Checked again because the password may have grown between the two reads; the size must fit
  // before the characters are copied.
  if (!read || needed + sizeof(WCHAR) > buffer.size() * sizeof(WCHAR)) {
    std::fill(buffer.begin(), buffer.end(), u'\0');
    return false;
  }
  password.assign(buffer.data(), needed / sizeof(WCHAR));
  std::fill(buffer.begin(), buffer.end(), u'\0');
  return true;
}

}  // namespace rollout
