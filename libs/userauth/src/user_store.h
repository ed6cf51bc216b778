#pragma once

// The device user stored for a print queue and the current Windows user, under HKCU
// "Software\Pellan\Printers\<PrinterGUID>": the three names, the password scrambled with the user
// name as key, the option flags and the port that the device last answered on.
#include <optional>
#include <string>

#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace ugate {

inline constexpr const WCHAR* kValueUserName = u"UserName";
inline constexpr const WCHAR* kValueDisplayName = u"DisplayName";
inline constexpr const WCHAR* kValueUserGroup = u"UserGroup";
inline constexpr const WCHAR* kValuePassword = u"Password";
inline constexpr const WCHAR* kValueOptionFlags = u"OptionFlags";
inline constexpr const WCHAR* kValueRecentTransfer = u"Recent Transfer";

inline constexpr WORD kDefaultHttpPort = 80;
inline constexpr WORD kDefaultHttpsPort = 443;

// Port and protocol of one device exchange.
struct Connection {
  WORD port;
  BOOL ssl;  // 1: HTTPS
};

// A nonzero port wins; else the queue's "Recent Transfer"; else 443 for ssl 1 and 80 otherwise.
Connection ApplyPortRule(WORD port, BOOL ssl, const std::u16string& keyPath);
DWORD RecentTransferValue(const Connection& connection);
// Creates the queue's key when missing and stores the connection; the registry status.
LONG WriteRecentTransfer(const std::u16string& keyPath, const Connection& connection);

// Stores the user's names, then the scrambled password, then the option flags, as the login flow
// does after the device accepted the user. A password the codec cannot scramble stores nothing
// (AUTHERR_PARAMETER); otherwise the registry status of the first failure, 0 when all was stored.
DWORD StoreLoggedInUser(const std::u16string& keyPath, const AuthenticationUserInfoW& user,
                        std::u16string_view password, DWORD optionFlags);

BOOL GetAuthenticationUserInfo(LPCWSTR printerName, AuthenticationUserInfoW& userInfo);
BOOL SetAuthenticationUserInfo(LPCWSTR printerName, WORD port, BOOL ssl, const AuthenticationUserInfoW& userInfo,
                               LPCWSTR password);
// The stored password, read once; nothing (with the last error set) when there is none or it
// cannot be read back with `userName` as key.
std::optional<std::u16string> ReadUserPassword(LPCWSTR printerName, LPCWSTR userName);
BOOL GetUserPassword(LPCWSTR printerName, LPCWSTR userName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes);
void DeleteAuthenticationUserInfo(LPCWSTR printerName);
BOOL GetAuthenticationUserOptionFlags(LPCWSTR printerName, DWORD* flags);

}  // namespace ugate
