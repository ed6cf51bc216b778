// A stand-in of a suite library for the installer's wrapper tests: the user authentication
// library's table (refused when the file's name holds "refuse") whose stored password is 40
// characters, longer than the library itself ever stores, and the two search functions of the
// device search library without the one that frees their result.
#include <cstring>
#include <string>

#include "platform/module.h"
#include "tavfhawk/tavfhawk.h"
#include "tavugate/tavugate.h"

namespace {

constexpr char16_t kStubPassword[] = u"0123456789abcdefghijABCDEFGHIJ0123456789";

BOOL StubUserInfo(LPCWSTR, AuthenticationUserInfoW* info) {
  *info = {};
  std::memcpy(info->UserName, u"stub", 8);
  return TRUE;
}

BOOL StubPassword(LPCWSTR, LPCWSTR userName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes) {
  if (std::u16string(userName) != u"stub") return FALSE;
  const DWORD needed = sizeof kStubPassword - sizeof(char16_t);
  *neededBytes = needed;
  if (buffer && needed <= bufferBytes) std::memcpy(buffer, kStubPassword, needed);
  return TRUE;
}

}  // namespace

SUITE_EXPORT BOOL GetAuthenticateAPIW(AuthenticateApiTableW* table, DWORD size) {
  if (platform::CurrentModulePath().filename().string().find("refuse") != std::string::npos) return FALSE;
  if (!table || size != sizeof *table) return FALSE;
  *table = {};
  table->GetAuthenticationUserInfo = StubUserInfo;
  table->GetUserPassword = StubPassword;
  return TRUE;
}

SUITE_EXPORT BOOL FHAGetSelectedMFPAddrW(HWND, tagFHAMFPADDRW*, DWORD, LPCWSTR, int*) { return FALSE; }

SUITE_EXPORT tagFHAMFPADDRW* FHAGetDetectedMFPAddrW(HWND, DWORD, UINT* count, int*) {
  *count = 0;
  return nullptr;
}
