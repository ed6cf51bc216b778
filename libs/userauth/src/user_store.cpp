/*
 * Keeps one device user per print queue in the registry. The functions that take a printer name
 * first clear the last error and find the queue's key path, then open or create that key.
 * SetAuthenticationUserInfo asks the device before it writes, while StoreLoggedInUser writes
 * without asking. The password is scrambled under the user name, so names and password must change
 * together, and reading the password needs the same name. Port and protocol share one value, which
 * ApplyPortRule reads when the caller gives no port.
 */
#include "user_store.h"

#include <cstring>

#include "device_client.h"
#include "platform/error.h"
#include "platform/text.h"
#include "printer_queue.h"
#include "queue_address.h"
#include "ugate_trace.h"
#include "user_codec.h"
#include "user_fields.h"

namespace ugate {
namespace {

template <std::size_t N>
LONG SetField(platform::RegistryKey& key, LPCWSTR name, const WCHAR (&field)[N]) {
  // The whole field, NUL padding included.
  return key.WriteValue(name, REG_SZ, field, static_cast<DWORD>(N * sizeof(WCHAR)));
}

// A REG_SZ value into its field: a text of the field's size loses its last character to the NUL,
// a longer one is refused.
template <std::size_t N>
LONG GetField(const platform::RegistryKey& key, LPCWSTR name, WCHAR (&field)[N]) {
  std::u16string text;
  const LONG status = key.ReadString(name, text);
  if (status != ERROR_SUCCESS) return status;
  // With a field of 32, 31 characters fit, 32 lose the last one, and 33 are refused with the field
  // untouched.
  if (text.size() > N) return ERROR_MORE_DATA;
  CopyToField(field, text);
  return ERROR_SUCCESS;
}

// Stops at the first failure; values written before it stay.
LONG StoreNames(platform::RegistryKey& key, const AuthenticationUserInfoW& user) {
  LONG status = SetField(key, kValueUserName, user.UserName);
  if (status == ERROR_SUCCESS) status = SetField(key, kValueDisplayName, user.DisplayName);
  if (status == ERROR_SUCCESS) status = SetField(key, kValueUserGroup, user.UserGroup);
  return status;
}

// The password scrambled with the user name as key; nothing when the codec is missing or refuses
// it. Made before anything is written, so that a store the codec refuses changes nothing.
std::optional<std::u16string> ScramblePassword(const AuthenticationUserInfoW& user, std::u16string_view password) {
  CUserAuthenCodec codec;
  if (!codec.Usable()) return std::nullopt;
  return codec.EncryptPassword(password, FieldText(user.UserName));
}

// The names, then the scrambled password. When the password cannot be written after the names
// were, the earlier user's is removed: it would be read back under the new user's name.
LONG StoreNamesAndPassword(platform::RegistryKey& key, const AuthenticationUserInfoW& user,
                           std::u16string_view scrambled) {
  const LONG status = StoreNames(key, user);
  if (status != ERROR_SUCCESS) return status;
  const LONG written = key.WriteString(kValuePassword, scrambled);
  // The status of the write is returned, whether or not this removal succeeds.
  if (written != ERROR_SUCCESS) key.DeleteValue(kValuePassword);
  return written;
}

}  // namespace

Connection ApplyPortRule(WORD port, BOOL ssl, const std::u16string& keyPath) {
  if (port != 0) return {port, ssl};
  platform::RegistryKey key;
  DWORD recent = 0;
  // The stored value supplies both parts, so the caller's ssl is dropped: 0x01BB0001 gives port
  // 443 and ssl 1. A key or value that cannot be read falls through to the default ports.
  if (OpenQueueKey(key, keyPath) == ERROR_SUCCESS && key.ReadDword(kValueRecentTransfer, recent) == ERROR_SUCCESS)
    return {static_cast<WORD>(recent >> 16), static_cast<BOOL>(recent & 0xFFFF)};
  return {ssl == 1 ? kDefaultHttpsPort : kDefaultHttpPort, ssl};
}

DWORD RecentTransferValue(const Connection& connection) {
  // The port takes the high 16 bits and ssl the low 16: port 80 with ssl 0 gives 0x00500000. The
  // mask keeps an ssl such as -1 from spilling into the port.
  return (DWORD{connection.port} << 16) + (static_cast<DWORD>(connection.ssl) & 0xFFFF);
}

LONG WriteRecentTransfer(const std::u16string& keyPath, const Connection& connection) {
  platform::RegistryKey key;
  const LONG status = CreateQueueKey(key, keyPath);
  if (status != ERROR_SUCCESS) return status;
  return key.WriteDword(kValueRecentTransfer, RecentTransferValue(connection));
}

DWORD StoreLoggedInUser(const std::u16string& keyPath, const AuthenticationUserInfoW& user,
                        std::u16string_view password, DWORD optionFlags) {
  const std::optional<std::u16string> scrambled = ScramblePassword(user, password);
  if (!scrambled) return AUTHERR_PARAMETER;
  platform::RegistryKey key;
  LONG status = CreateQueueKey(key, keyPath);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  DWORD failure = static_cast<DWORD>(StoreNamesAndPassword(key, user, *scrambled));
  // The flags belong to this login whatever became of the other values.
  status = key.WriteDword(kValueOptionFlags, optionFlags);
  // The status of the flags counts only when names and password went in, so the first failure is
  // the one reported.
  if (failure == ERROR_SUCCESS) failure = static_cast<DWORD>(status);
  return failure;
}

BOOL GetAuthenticationUserInfo(LPCWSTR printerName, AuthenticationUserInfoW& userInfo) {
  SetLastError(ERROR_SUCCESS);
  TraceFormat("  GetAuthenticationUserInfo pszPrinterName %s\r\n", U8(printerName).c_str());
  PrinterHandle printer;
  std::u16string keyPath;
  if (!OpenQueue("GetAuthenticationUserInfo", printerName, printer, keyPath)) return FALSE;
  platform::RegistryKey key;
  if (OpenQueueKey(key, keyPath) != ERROR_SUCCESS) {
    TraceSourceError("GetAuthenticationUserInfo RegOpenKeyEx() Error", __LINE__);
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  // Filled aside and copied only when all three names were read, so a failure leaves the caller's
  // record as it was.
  AuthenticationUserInfoW read{};
  LONG status = GetField(key, kValueUserName, read.UserName);
  if (status == ERROR_SUCCESS) status = GetField(key, kValueDisplayName, read.DisplayName);
  if (status == ERROR_SUCCESS) status = GetField(key, kValueUserGroup, read.UserGroup);
  if (status != ERROR_SUCCESS) {
    TraceSourceError("GetAuthenticationUserInfo RegQueryValueEx() Error", __LINE__);
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  userInfo = read;
  return TRUE;
}

BOOL SetAuthenticationUserInfo(LPCWSTR printerName, WORD port, BOOL ssl, const AuthenticationUserInfoW& userInfo,
                               LPCWSTR password) {
  SetLastError(ERROR_SUCCESS);
  PrinterHandle printer;
  std::u16string keyPath;
  if (!OpenQueue("SetAuthenticationUserInfo", printerName, printer, keyPath)) return FALSE;
  // A password the codec cannot scramble can neither reach the device nor be stored.
  {
    // Checked before the device is contacted. The answer is also false when the check cannot be
    // bound. The block ends this codec's use before the exchange starts.
    CUserAuthenCodec codec;
    if (!codec.IsValidPassword(password)) {
      TraceSourceError("SetAuthenticationUserInfo password cannot be stored", __LINE__);
      SetLastError(AUTHERR_PARAMETER);
      return FALSE;
    }
  }
  std::u16string address;
  if (!GetIPAddress(printer.Get(), address, nullptr)) {
    const DWORD error = GetLastError();
    TraceFormat("SetAuthenticationUserInfo GetIPAddress() Error\r\n");
    TraceLastError(error);
    SetLastError(error);
    return FALSE;
  }
  const Connection connection = ApplyPortRule(port, ssl, keyPath);
  CUserAuthenHttpXml client(address);
  if (client.Failed()) {
    TraceFormat("SetAuthenticationUserInfo CUserAuthenHttpXml() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  // Nothing has been written up to here, so a user the device refuses leaves the stored one in
  // place. No error code is set on this path.
  if (!client.XMLCMD_Authenticate(connection.port, connection.ssl, FieldText(userInfo.UserName), password))
    return FALSE;
  // Scrambled before the key is created: if this fails, the test below stops short of
  // CreateQueueKey.
  const std::optional<std::u16string> scrambled = ScramblePassword(userInfo, password);
  platform::RegistryKey key;
  if (!scrambled || CreateQueueKey(key, keyPath) != ERROR_SUCCESS) {
    TraceSourceError("SetAuthenticationUserInfo RegCreateKeyEx() Error", __LINE__);
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  // Each write runs only if the one before it succeeded. The connection comes first, so the port
  // the device just accepted the user on is kept even when the names or the password cannot be
  // written. The flags are set to 0 last, so those of an earlier login do not carry over to this
  // user.
  DWORD failure = static_cast<DWORD>(key.WriteDword(kValueRecentTransfer, RecentTransferValue(connection)));
  if (failure == ERROR_SUCCESS) failure = static_cast<DWORD>(StoreNamesAndPassword(key, userInfo, *scrambled));
  if (failure == ERROR_SUCCESS) failure = static_cast<DWORD>(key.WriteDword(kValueOptionFlags, 0));
  if (failure != ERROR_SUCCESS) {
    TraceSourceError("SetAuthenticationUserInfo RegCreateKeyEx() Error", __LINE__);
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

std::optional<std::u16string> ReadUserPassword(LPCWSTR printerName, LPCWSTR userName) {
  SetLastError(ERROR_SUCCESS);
  PrinterHandle printer;
  std::u16string keyPath;
  if (!OpenQueue("GetUserPassword", printerName, printer, keyPath)) return std::nullopt;
  platform::RegistryKey key;
  LONG status = OpenQueueKey(key, keyPath);
  if (status != ERROR_SUCCESS) {
    TraceFormat("GetUserPassword RegOpenKeyEx() Error\r\n");
    TraceLastError(static_cast<DWORD>(status));
    // Here the registry status itself becomes the last error, where GetAuthenticationUserInfo
    // reports AUTHERR_PARAMETER.
    SetLastError(static_cast<DWORD>(status));
    return std::nullopt;
  }
  std::u16string scrambled;
  status = key.ReadString(kValuePassword, scrambled);
  if (status != ERROR_SUCCESS) {
    TraceFormat("GetUserPassword RegQueryValueEx() Error\r\n");
    TraceLastError(static_cast<DWORD>(status));
    SetLastError(static_cast<DWORD>(status));
    return std::nullopt;
  }
  if (scrambled.empty()) return std::nullopt;
  CUserAuthenCodec codec;
  if (!codec.Usable()) {
    SetLastError(AUTHERR_PARAMETER);
    return std::nullopt;
  }
  // The key must be the name the password was scrambled with, which is the text of the record's
  // UserName field. A name that was cut to fit the field must be passed in its cut form.
  const std::optional<std::u16string> password = codec.DecryptPassword(scrambled, userName);
  if (!password) {
    TraceSourceError("GetUserPassword DecryptPassword() Error", __LINE__);
    SetLastError(AUTHERR_PARAMETER);
    return std::nullopt;
  }
  return password;
}

BOOL GetUserPassword(LPCWSTR printerName, LPCWSTR userName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes) {
  const std::optional<std::u16string> password = ReadUserPassword(printerName, userName);
  if (!password) return FALSE;
  // Counted in bytes without a NUL, and none is written: 8 characters need 16 bytes. With a buffer
  // of 14 bytes or a null one nothing is copied but the result is still TRUE, so the caller has to
  // compare the needed size with its own.
  const DWORD needed = static_cast<DWORD>(password->size() * sizeof(WCHAR));
  *neededBytes = needed;
  if (buffer && needed != 0 && needed <= bufferBytes) std::memcpy(buffer, password->data(), needed);
  return TRUE;
}

void DeleteAuthenticationUserInfo(LPCWSTR printerName) {
  SetLastError(ERROR_SUCCESS);
  PrinterHandle printer;
  std::u16string keyPath;
  if (!OpenQueue("DeleteAuthenticationUserInfo", printerName, printer, keyPath)) return;
  platform::RegistryKey key;
  if (OpenQueueKey(key, keyPath, true) != ERROR_SUCCESS) {
    TraceSourceError("DeleteAuthenticationUserInfo RegOpenKeyEx() Error", __LINE__);
    SetLastError(AUTHERR_PARAMETER);
    return;
  }
  // The label is narrow text for the trace, since %s there cannot take the wide value name.
  struct Value {
    LPCWSTR name;
    const char* label;
  };
  const Value values[] = {
      {kValueUserName, "USERNAME"}, {kValueDisplayName, "DISPLAYNAME"},        {kValueUserGroup, "USERGROUP"},
      {kValuePassword, "PASSWORD"}, {kValueRecentTransfer, "Recent Transfer"}, {kValueOptionFlags, "OptionFlag"}};
  LONG status = ERROR_SUCCESS;
  // A failed delete is traced and the loop goes on, so a name that cannot be removed does not keep
  // the password in place. Only the values are removed; the key itself stays.
  for (const Value& value : values) {
    status = key.DeleteValue(value.name);
    if (status != ERROR_SUCCESS) {
      TraceSourceError("DeleteAuthenticationUserInfo RegDeleteKey() Error", __LINE__);
      TraceFormat("RegKey = [%s] ErrorCode = [%d]\r\n", value.label, static_cast<int>(status));
    }
  }
  if (status != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(status));
}

BOOL GetAuthenticationUserOptionFlags(LPCWSTR printerName, DWORD* flags) {
  SetLastError(ERROR_SUCCESS);
  PrinterHandle printer;
  // Opens the queue and reads its GUID step by step instead of calling OpenQueue, with a trace
  // text for each step. The status of the GUID read goes only to the trace; the caller sees
  // AUTHERR_PARAMETER.
  if (!printer.Open(printerName)) {
    TraceFormat("GetAuthenticationUserRegKey OpenPrinter() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  std::u16string guid;
  const DWORD guidStatus = ReadPrinterGuid(printer.Get(), guid);
  if (guidStatus != ERROR_SUCCESS) {
    TraceFormat("GetAuthenticationUserRegKey GetPrinterData() Error\r\n");
    TraceLastError(guidStatus);
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  platform::RegistryKey key;
  // Read aside, so that the caller's flags are written only on success.
  DWORD value = 0;
  if (OpenQueueKey(key, QueueKeyPath(guid)) != ERROR_SUCCESS) {
    TraceFormat("GetAuthenticationUserOptionFlags RegOpenKeyEx() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  if (key.ReadDword(kValueOptionFlags, value) != ERROR_SUCCESS) {
    TraceFormat("GetAuthenticationUserOptionFlags RegQueryValueEx() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  *flags = value;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace ugate
