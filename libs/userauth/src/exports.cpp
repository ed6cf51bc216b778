// The exports: trace the call, check the arguments, convert the ANSI forms, and run the operation.
#include <cstring>
#include <string>
#include <type_traits>

#include "login_flow.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "queue_address.h"
#include "tavugate/tavugate.h"
#include "ugate_trace.h"
#include "user_fields.h"
#include "user_list.h"
#include "user_store.h"

using namespace ugate;

namespace {

// The name goes in as an argument of the format, so each export shares these three formats. For a
// BOOL export named X that returns TRUE the pair of lines reads "X() Start" and "X() End(ret=1)".
void Start(const char* name) { TraceFormat("%s() Start\r\n", name); }
void End(const char* name, int result) { TraceFormat("%s() End(ret=%d)\r\n", name, result); }
void End(const char* name) { TraceFormat("%s() End\r\n", name); }

// What escaped an export, for the trace; a line that cannot be written is dropped.
void TraceException(const char* name) noexcept {
  // This runs inside the noexcept handlers of the guard. An exception leaving it would end the
  // host process through std::terminate, so losing the trace line is the cheaper outcome.
  try {
    TraceFormat("%s Exception\r\n", name);
  } catch (...) {
  }
}

// The work of an export inside the export guard: what escapes it is traced and answers `failed`,
// with the last error as the work left it.
template <class Result, class Body>
Result Guarded(const char* name, Result failed, Body&& body) noexcept {
  // The handler runs in place of the result when `body` throws: it traces first and then answers
  // `failed`, which is FALSE for the BOOL exports and null for the list exports. Exports that
  // write their own Start line, or none, call this directly instead of going through Exported.
  return platform::GuardExport(body, [&]() noexcept {
    TraceException(name);
    return failed;
  });
}

// The frame of an export: its Start and End trace lines around its work, all inside the guard
// (the End line of a BOOL export holds the result).
template <class Result, class Body>
Result Exported(const char* name, Result failed, Body&& body) noexcept {
  // An exception in body() jumps past the End call, so a run that threw shows Start followed by
  // Exception and has no End line. The trace calls sit inside the guard as well, because they can
  // throw just like the work can.
  return Guarded(name, failed, [&] {
    Start(name);
    const Result result = body();
    // The choice has to be made at compile time. The list exports return pointers, which do not
    // convert to the int that End takes, so with a plain `if` the pointer instantiations would not
    // compile.
    if constexpr (std::is_same_v<Result, BOOL>)
      End(name, result);
    else
      End(name);
    return result;
  });
}

// The overload for exports without a result, picked by its two arguments. There is no failure
// value to hand back, so it goes to GuardExport itself and the handler just traces.
template <class Body>
void Exported(const char* name, Body&& body) noexcept {
  platform::GuardExport(
      [&] {
        Start(name);
        body();
        End(name);
      },
      [&]() noexcept { TraceException(name); });
}

// A failed argument check: trace, AUTHERR_PARAMETER.
void ParameterError(const char* name, int line, const char* what = " parameter error") {
  // The line is passed in because __LINE__ written here would name this helper and not the failed
  // check. The last error is set after the trace, so nothing the trace does can replace the code
  // the caller reads. With " parameter matching error" as `what`, the text becomes
  // "GetUserPasswordW parameter matching error".
  TraceSourceError(std::string(name) + what, line);
  SetLastError(AUTHERR_PARAMETER);
}

// An ANSI argument as a wide text; a null pointer stays null.
class WideArg {
 public:
  // The null state is kept apart from the text, because an empty string and a null pointer both
  // leave text_ empty: Get() answers a pointer to an empty text for "" and null for null.
  explicit WideArg(LPCSTR text) : isNull_(text == nullptr) {
    if (text) text_ = platform::AnsiToWide(text);
  }
  // The pointer belongs to this object. A temporary WideArg lives until the end of the full
  // expression, so `F(WideArg(x).Get())` is fine for the length of the call, while a pointer that
  // is stored needs a named WideArg that outlives it.
  LPCWSTR Get() const { return isNull_ ? nullptr : text_.c_str(); }

 private:
  bool isNull_;
  std::u16string text_;
};

// Copies as many entries as the caller's table has room for, which lets a caller built with a
// shorter table still be served. With 8-byte pointers a size of 24 receives the first three
// functions, and a size of 20 is refused because it would cut an entry in half.
template <class Table>
BOOL FillTable(Table* table, DWORD size, const Table& full) {
  if (!table || size < sizeof(void*) || size % sizeof(void*) != 0) return FALSE;
  // A table larger than `full` gets null in the entries past its end, so the caller can test an
  // entry before calling it.
  std::memset(static_cast<void*>(table), 0, size);
  // The smaller of the two sizes bounds the copy: it neither writes past the caller's table nor
  // reads past `full`.
  std::memcpy(static_cast<void*>(table), &full, std::min<std::size_t>(size, sizeof full));
  return TRUE;
}

// Takes over the wide list: whichever way the conversion goes, `wide` is released before the
// return, so the caller must not touch it again. The result is a separate list that
// ReleaseUserInfoListA frees.
AuthenticationUserInfoA* ToAnsiList(AuthenticationUserInfoW* wide, DWORD count) {
  // A null list means the operation has already failed. Returning at once keeps the last error it
  // left, where going on would report ERROR_OUTOFMEMORY instead.
  if (!wide) return nullptr;
  // A count of 0 takes the same path as a failed allocation: no ANSI list, ERROR_OUTOFMEMORY, and
  // the wide list released.
  AuthenticationUserInfoA* ansi = count ? AllocateAnsiUserList(count) : nullptr;
  if (ansi)
    for (DWORD i = 0; i < count; ++i) ToAnsiRecord(wide[i], ansi[i]);
  else
    SetLastError(ERROR_OUTOFMEMORY);
  // The release has to follow the loop, since ToAnsiRecord reads the wide records.
  ReleaseUserList(wide);
  return ansi;
}

// A login dialog without a printer name: the error message, the trace and AUTHERR_PARAMETER.
bool MissingPrinter(const char* name, const void* printerName, int line) {
  // Only null counts as missing here; an empty name goes on to OpenAuthenticationDialog.
  if (printerName) return false;
  // The message comes before ParameterError, so that whatever showing it does to the last error is
  // overwritten by AUTHERR_PARAMETER.
  ShowParameterError();
  ParameterError(name, line);
  return true;
}

// Shared by the plain and the Ex export. `name` tells them apart in the trace, and `printerEx` is
// null for the plain one. The Ex export passes a null printer name when its struct is null, so
// both cases end in MissingPrinter.
BOOL OpenDialogW(const char* name, LPCWSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                 AuthenticationUserInfoW* pUserInfo, const AuthenticationPrinterExW* printerEx) {
  return Exported(name, FALSE, [&] {
    if (MissingPrinter(name, printerName, __LINE__)) return FALSE;
    return OpenAuthenticationDialog(printerName, hWnd, wPort, bSSL, bRetry, bSave, pUserInfo, printerEx);
  });
}

BOOL OpenDialogA(const char* name, LPCSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                 AuthenticationUserInfoA* pUserInfo, const AuthenticationPrinterExA* printerExA) {
  return Exported(name, FALSE, [&] {
    if (MissingPrinter(name, printerName, __LINE__)) return FALSE;
    // Named and not a temporary, because printerEx below stores the pointer from Get() and the
    // dialog uses it for as long as it runs.
    const WideArg wideName(printerName);
    AuthenticationPrinterExW printerEx{};
    if (printerExA) printerEx = {printerExA->Flags, wideName.Get(), printerExA->PortKinds, printerExA->SecureOff};
    AuthenticationUserInfoW user{};
    // The wide record is passed only when the caller gave an ANSI one. A null must stay null,
    // since KeepUser uses it to decide whether there is anything to fill in.
    const BOOL result = OpenAuthenticationDialog(wideName.Get(), hWnd, wPort, bSSL, bRetry, bSave,
                                                 pUserInfo ? &user : nullptr, printerExA ? &printerEx : nullptr);
    if (result && pUserInfo) {
      // The dialog can answer TRUE and still leave an error, as when the user could not be stored.
      // The conversion to ANSI may change the last error, so it is saved before and put back
      // after.
      const DWORD error = GetLastError();
      ToAnsiRecord(user, *pUserInfo);
      SetLastError(error);
    }
    return result;
  });
}

// The list exports: the device's users found by a queue name or an address.
using ListOperation = AuthenticationUserInfoW* (*)(LPCWSTR, WORD, BOOL, DWORD*);

// One body for both wide list exports; the operation decides whether `text` is taken as a queue
// name or as an address. The lambda names its return type because it returns both nullptr and a
// typed pointer, which would otherwise be deduced as two different types.
AuthenticationUserInfoW* ListW(const char* name, ListOperation operation, LPCWSTR text, WORD port, BOOL ssl,
                               DWORD* count) {
  return Exported(name, static_cast<AuthenticationUserInfoW*>(nullptr), [&]() -> AuthenticationUserInfoW* {
    if (!text || !count) {
      ParameterError(name, __LINE__);
      return nullptr;
    }
    return operation(text, port, ssl, count);
  });
}

AuthenticationUserInfoA* ListA(const char* name, ListOperation operation, LPCSTR text, WORD port, BOOL ssl,
                               DWORD* count) {
  return Exported(name, static_cast<AuthenticationUserInfoA*>(nullptr), [&]() -> AuthenticationUserInfoA* {
    if (!text || !count) {
      ParameterError(name, __LINE__);
      return nullptr;
    }
    // The count goes into a local first, so the caller's count is written only when the ANSI list
    // exists. If the operation or the conversion fails, *count keeps the value the caller had in
    // it.
    DWORD wideCount = 0;
    AuthenticationUserInfoW* wide = operation(WideArg(text).Get(), port, ssl, &wideCount);
    AuthenticationUserInfoA* list = ToAnsiList(wide, wideCount);
    if (list) *count = wideCount;
    return list;
  });
}

}  // namespace

SUITE_EXPORT BOOL GetAuthenticateAPIW(AuthenticateApiTableW* table, DWORD size) {
  // The initializers follow the member order of the table, and FillTable hands shorter tables a
  // prefix of it. A new function therefore belongs at the end; inserting one in the middle would
  // shift the entries that existing callers use. The Ex exports are not in the table.
  const AuthenticateApiTableW full{GetAuthenticationUserInfoW,
                                   SetAuthenticationUserInfoW,
                                   GetUserInfoListFromPrinterNameW,
                                   GetUserInfoListFromIPAddressW,
                                   ReleaseUserInfoListW,
                                   OpenAuthenticationDialogW,
                                   GetUserPasswordW,
                                   IsSupportedPrinterW,
                                   GetPrinterAddressW,
                                   DeleteAuthenticationUserInfoW,
                                   GetAuthenticationUserOptionFlagsW};
  // Neither table export goes through the guard or the trace, and a refused size answers FALSE
  // without setting the last error.
  return FillTable(table, size, full);
}

SUITE_EXPORT BOOL GetAuthenticateAPIA(AuthenticateApiTableA* table, DWORD size) {
  const AuthenticateApiTableA full{GetAuthenticationUserInfoA,
                                   SetAuthenticationUserInfoA,
                                   GetUserInfoListFromPrinterNameA,
                                   GetUserInfoListFromIPAddressA,
                                   ReleaseUserInfoListA,
                                   OpenAuthenticationDialogA,
                                   GetUserPasswordA,
                                   IsSupportedPrinterA,
                                   GetPrinterAddressA,
                                   DeleteAuthenticationUserInfoA,
                                   GetAuthenticationUserOptionFlagsA};
  return FillTable(table, size, full);
}

SUITE_EXPORT BOOL GetAuthenticationUserInfoW(LPCWSTR printerName, AuthenticationUserInfoW* userInfo) {
  constexpr const char* kName = "GetAuthenticationUserInfoW";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    // A failed check sets AUTHERR_PARAMETER and falls through with FALSE instead of returning
    // early, so the End line still gets its result.
    if (!printerName || !userInfo)
      ParameterError(kName, __LINE__);
    else
      result = GetAuthenticationUserInfo(printerName, *userInfo);
    return result;
  });
}

SUITE_EXPORT BOOL GetAuthenticationUserInfoA(LPCSTR printerName, AuthenticationUserInfoA* userInfo) {
  constexpr const char* kName = "GetAuthenticationUserInfoA";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !userInfo) {
      ParameterError(kName, __LINE__);
    } else {
      // The record is read into a wide local and converted afterwards. The caller's struct is
      // written only on success, so after a FALSE it still holds what it held before.
      AuthenticationUserInfoW user{};
      result = GetAuthenticationUserInfo(WideArg(printerName).Get(), user);
      if (result) ToAnsiRecord(user, *userInfo);
    }
    return result;
  });
}

SUITE_EXPORT BOOL SetAuthenticationUserInfoW(LPCWSTR printerName, WORD port, BOOL ssl,
                                             const AuthenticationUserInfoW* userInfo, LPCWSTR password) {
  constexpr const char* kName = "SetAuthenticationUserInfoW";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !userInfo || !password)
      ParameterError(kName, __LINE__);
    else if (FieldText(userInfo->UserName).empty())
      ParameterError(kName, __LINE__);
    else
      result = SetAuthenticationUserInfo(printerName, port, ssl, *userInfo, password);
    return result;
  });
}

SUITE_EXPORT BOOL SetAuthenticationUserInfoA(LPCSTR printerName, WORD port, BOOL ssl,
                                             const AuthenticationUserInfoA* userInfo, LPCSTR password) {
  constexpr const char* kName = "SetAuthenticationUserInfoA";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !userInfo || !password) {
      ParameterError(kName, __LINE__);
    } else if (FieldText(userInfo->UserName).empty()) {
      ParameterError(kName, __LINE__);
    } else {
      AuthenticationUserInfoW user{};
      ToWideRecord(*userInfo, user);
      // Both temporaries last until the call has returned, so the two pointers stay valid for its
      // whole length.
      result = SetAuthenticationUserInfo(WideArg(printerName).Get(), port, ssl, user, WideArg(password).Get());
    }
    return result;
  });
}

SUITE_EXPORT AuthenticationUserInfoW* GetUserInfoListFromPrinterNameW(LPCWSTR printerName, WORD port, BOOL ssl,
                                                                      DWORD* count) {
  return ListW("GetUserInfoListFromPrinterNameW", GetUserInfoListFromPrinterName, printerName, port, ssl, count);
}

SUITE_EXPORT AuthenticationUserInfoA* GetUserInfoListFromPrinterNameA(LPCSTR printerName, WORD port, BOOL ssl,
                                                                      DWORD* count) {
  return ListA("GetUserInfoListFromPrinterNameA", GetUserInfoListFromPrinterName, printerName, port, ssl, count);
}

SUITE_EXPORT AuthenticationUserInfoW* GetUserInfoListFromIPAddressW(LPCWSTR address, WORD port, BOOL ssl,
                                                                    DWORD* count) {
  return ListW("GetUserInfoListFromIPAddressW", GetUserInfoListFromIPAddress, address, port, ssl, count);
}

SUITE_EXPORT AuthenticationUserInfoA* GetUserInfoListFromIPAddressA(LPCSTR address, WORD port, BOOL ssl, DWORD* count) {
  return ListA("GetUserInfoListFromIPAddressA", GetUserInfoListFromIPAddress, address, port, ssl, count);
}

SUITE_EXPORT void ReleaseUserInfoListW(AuthenticationUserInfoW* list) {
  // A list from a W export must come back here and one from an A export to ReleaseUserInfoListA:
  // the records of the two have different types, and each goes to its own ReleaseUserList
  // overload.
  Exported("ReleaseUserInfoListW", [&] { ReleaseUserList(list); });
}

SUITE_EXPORT void ReleaseUserInfoListA(AuthenticationUserInfoA* list) {
  Exported("ReleaseUserInfoListA", [&] { ReleaseUserList(list); });
}

SUITE_EXPORT BOOL OpenAuthenticationDialogW(LPCWSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                            BOOL bSave, AuthenticationUserInfoW* pUserInfo) {
  return OpenDialogW("OpenAuthenticationDialogW", printerName, hWnd, wPort, bSSL, bRetry, bSave, pUserInfo, nullptr);
}

SUITE_EXPORT BOOL OpenAuthenticationDialogA(LPCSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                            BOOL bSave, AuthenticationUserInfoA* pUserInfo) {
  return OpenDialogA("OpenAuthenticationDialogA", printerName, hWnd, wPort, bSSL, bRetry, bSave, pUserInfo, nullptr);
}

SUITE_EXPORT BOOL OpenAuthenticationDialogExW(const AuthenticationPrinterExW* printer, HWND hWnd, WORD wPort, BOOL bSSL,
                                              BOOL bRetry, BOOL bSave, AuthenticationUserInfoW* pUserInfo) {
  // A null struct and a struct with a null PrinterName look alike from here on: both reach
  // OpenDialogW with a null name and get the error message, the trace line and AUTHERR_PARAMETER.
  return OpenDialogW("OpenAuthenticationDialogExW", printer ? printer->PrinterName : nullptr, hWnd, wPort, bSSL, bRetry,
                     bSave, pUserInfo, printer);
}

SUITE_EXPORT BOOL OpenAuthenticationDialogExA(const AuthenticationPrinterExA* printer, HWND hWnd, WORD wPort, BOOL bSSL,
                                              BOOL bRetry, BOOL bSave, AuthenticationUserInfoA* pUserInfo) {
  return OpenDialogA("OpenAuthenticationDialogExA", printer ? printer->PrinterName : nullptr, hWnd, wPort, bSSL, bRetry,
                     bSave, pUserInfo, printer);
}

SUITE_EXPORT BOOL GetUserPasswordW(LPCWSTR printerName, LPCWSTR userName, LPWSTR buffer, DWORD bufferBytes,
                                   DWORD* neededBytes) {
  constexpr const char* kName = "GetUserPasswordW";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !userName || !neededBytes)
      ParameterError(kName, __LINE__);
    else if (bufferBytes != 0 && !buffer)
      ParameterError(kName, __LINE__, " parameter matching error");
    else
      result = GetUserPassword(printerName, userName, buffer, bufferBytes, neededBytes);
    return result;
  });
}

SUITE_EXPORT BOOL GetUserPasswordA(LPCSTR printerName, LPCSTR userName, LPSTR buffer, DWORD bufferChars,
                                   DWORD* neededChars) {
  constexpr const char* kName = "GetUserPasswordA";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !userName || !neededChars) {
      ParameterError(kName, __LINE__);
    } else if (bufferChars != 0 && !buffer) {
      ParameterError(kName, __LINE__, " parameter matching error");
    } else {
      // One read: a login stored between two reads would make the sizes disagree.
      if (const std::optional<std::u16string> password =
              ReadUserPassword(WideArg(printerName).Get(), WideArg(userName).Get())) {
        const std::string ansi = platform::WideToAnsi(*password);
        *neededChars = static_cast<DWORD>(ansi.size());
        // TRUE says that the password was read, not that it was copied; the caller compares
        // *neededChars with its buffer. For a password of 4 characters *neededChars is 4: a buffer
        // of 3 receives nothing, one of 4 receives the characters without a terminator, and one of
        // 5 receives them with it.
        if (buffer && !ansi.empty() && ansi.size() <= bufferChars) {
          std::memcpy(buffer, ansi.data(), ansi.size());
          if (ansi.size() < bufferChars) buffer[ansi.size()] = '\0';
        }
        result = TRUE;
      }
    }
    return result;
  });
}

SUITE_EXPORT BOOL IsSupportedPrinterW(LPCWSTR printerName) {
  return Guarded("IsSupportedPrinterW", FALSE, [&] {
    // Written by hand instead of through Exported, because this Start line also holds the printer
    // name. A null name is traced as empty text, since it has not been checked yet. The string
    // from U8 lives until the trace call is done.
    TraceFormat("IsSupportedPrinterW(%s) Start\r\n", printerName ? U8(printerName).c_str() : "");
    BOOL result = FALSE;
    if (!printerName)
      ParameterError("IsSupportedPrinterW", __LINE__);
    else
      result = IsSupportedPrinter(printerName);
    End("IsSupportedPrinterW", result);
    return result;
  });
}

SUITE_EXPORT BOOL IsSupportedPrinterA(LPCSTR printerName) {
  return Guarded("IsSupportedPrinterA", FALSE, [&] {
    TraceFormat("IsSupportedPrinterA(%s) Start\r\n", printerName ? U8(WideArg(printerName).Get()).c_str() : "");
    BOOL result = FALSE;
    if (!printerName)
      ParameterError("IsSupportedPrinterA", __LINE__);
    else
      result = IsSupportedPrinter(WideArg(printerName).Get());
    End("IsSupportedPrinterA", result);
    return result;
  });
}

SUITE_EXPORT BOOL IsSupportedPrinterExW(const AuthenticationPrinterExW* printer) {
  constexpr const char* kName = "IsSupportedPrinterExW";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printer || !printer->PrinterName)
      ParameterError(kName, __LINE__);
    else
      result = IsSupportedPrinterEx(*printer);
    return result;
  });
}

SUITE_EXPORT BOOL IsSupportedPrinterExA(const AuthenticationPrinterExA* printer) {
  constexpr const char* kName = "IsSupportedPrinterExA";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printer || !printer->PrinterName) {
      ParameterError(kName, __LINE__);
    } else {
      const WideArg wideName(printer->PrinterName);
      // The wide struct borrows the text of wideName, which is declared first and so outlives it.
      // The last member, SecureOff, is passed as 0 and not taken from the caller's struct.
      const AuthenticationPrinterExW wide{printer->Flags, wideName.Get(), printer->PortKinds, 0};
      result = IsSupportedPrinterEx(wide);
    }
    return result;
  });
}

SUITE_EXPORT BOOL GetPrinterAddressW(LPCWSTR printerName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes) {
  constexpr const char* kName = "GetPrinterAddressW";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !neededBytes)
      ParameterError(kName, __LINE__);
    else if (bufferBytes != 0 && !buffer)
      ParameterError(kName, __LINE__, " parameter matching error");
    else
      result = GetPrinterAddress(printerName, buffer, bufferBytes, neededBytes);
    return result;
  });
}

SUITE_EXPORT BOOL GetPrinterAddressA(LPCSTR printerName, LPSTR buffer, DWORD bufferChars, DWORD* neededChars) {
  constexpr const char* kName = "GetPrinterAddressA";
  return Exported(kName, FALSE, [&] {
    BOOL result = FALSE;
    if (!printerName || !neededChars) {
      ParameterError(kName, __LINE__);
    } else if (bufferChars != 0 && !buffer) {
      ParameterError(kName, __LINE__, " parameter matching error");
    } else {
      DWORD neededBytes = 0;
      const WideArg wideName(printerName);
      // The first call passes no buffer and just learns the size in bytes; the second fills a text
      // of that size. The ANSI length is known only after converting, so the caller's buffer
      // cannot be used for either call.
      result = GetPrinterAddress(wideName.Get(), nullptr, 0, &neededBytes);
      if (result) {
        // The size is in bytes and the text counts characters, hence the division: 26 bytes make
        // 13 characters.
        std::u16string address(neededBytes / sizeof(WCHAR), u'\0');
        result = GetPrinterAddress(wideName.Get(), address.data(), neededBytes, &neededBytes);
        if (result) {
          // Going through c_str() ends the text at its first null, so a terminator counted in
          // neededBytes does not become part of the ANSI text.
          const std::string ansi = platform::WideToAnsi(std::u16string_view(address.c_str()));
          *neededChars = static_cast<DWORD>(ansi.size() + 1);
          if (buffer) {
            if (bufferChars < ansi.size() + 1) {
              // A buffer that is too small answers FALSE with the last error at ERROR_SUCCESS,
              // which sets it apart from a real failure. Nothing is copied, not even a part.
              SetLastError(ERROR_SUCCESS);
              result = FALSE;
            } else {
              std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
            }
          }
        }
      }
    }
    return result;
  });
}

SUITE_EXPORT void DeleteAuthenticationUserInfoW(LPCWSTR printerName) {
  constexpr const char* kName = "DeleteAuthenticationUserInfoW";
  Exported(kName, [&] {
    if (!printerName)
      ParameterError(kName, __LINE__);
    else
      DeleteAuthenticationUserInfo(printerName);
  });
}

SUITE_EXPORT void DeleteAuthenticationUserInfoA(LPCSTR printerName) {
  constexpr const char* kName = "DeleteAuthenticationUserInfoA";
  Exported(kName, [&] {
    if (!printerName)
      ParameterError(kName, __LINE__);
    else
      DeleteAuthenticationUserInfo(WideArg(printerName).Get());
  });
}

namespace {

// `nameArgument` is the pointer the caller passed, for the trace; `printerName` is the text to
// work with. They differ for the ANSI export, where the second is a converted copy.
BOOL OptionFlags(LPCWSTR printerName, const void* nameArgument, DWORD* flags) {
  if (!printerName || !flags) {
    TraceFormat("GetAuthenticationUserOptionFlags(%d, %08X) Parameter Error\r\n",
                static_cast<int>(reinterpret_cast<std::uintptr_t>(nameArgument)),
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(flags)));
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  return GetAuthenticationUserOptionFlags(printerName, flags);
}

}  // namespace

SUITE_EXPORT BOOL GetAuthenticationUserOptionFlagsW(LPCWSTR printerName, DWORD* flags) {
  return Guarded("GetAuthenticationUserOptionFlagsW", FALSE,
                 [&] { return OptionFlags(printerName, printerName, flags); });
}

SUITE_EXPORT BOOL GetAuthenticationUserOptionFlagsA(LPCSTR printerName, DWORD* flags) {
  return Guarded("GetAuthenticationUserOptionFlagsA", FALSE, [&] {
    // Null is handled before the conversion, so OptionFlags does the check and the trace for both
    // exports.
    if (!printerName) return OptionFlags(nullptr, printerName, flags);
    return OptionFlags(WideArg(printerName).Get(), printerName, flags);
  });
}
