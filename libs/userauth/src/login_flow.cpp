/*
 * Runs the whole login for a printer queue: opens it, finds its device, asks for a user, has the
 * device check the login, and stores or returns the accepted user. OpenAuthenticationDialog is the
 * entry and Run does the steps in a fixed order, each needing what the one before it found. They
 * share one LoginRun, which collects the connection, the user and the error to report. Messages go
 * through LoginUi and device commands through one client object. The last error is settled once,
 * at the end, from what LoginRun holds.
 */
#include "login_flow.h"

#include <memory>
#include <string>

#include "device_client.h"
#include "login_ui.h"
#include "platform/error.h"
#include "printer_queue.h"
#include "queue_address.h"
#include "ugate_strings.h"
#include "ugate_trace.h"
#include "user_fields.h"
#include "user_list.h"
#include "user_store.h"

using namespace ugate::resources;

namespace ugate {
namespace {

constexpr const char* kHiddenPassword = "********";

std::u16string TwoLines(UINT first, const std::u16string& second) { return Text(first) + u"\n" + second; }

// Lets a unique_ptr own a list from AllocateUserList, so that each way out of Run, an exception
// included, gives it back through ReleaseUserList.
struct ListFree {
  void operator()(AuthenticationUserInfoW* list) const { ReleaseUserList(list); }
};

// What one run has learnt and chosen.
struct LoginRun {
  std::u16string keyPath;
  Connection connection{};
  int securityPolicy = 0;
  std::u16string userName;
  std::u16string password;
  std::u16string displayName;
  std::u16string userGroup;
  DWORD optionFlags = 0;
  // 0 means that no step named an error; OpenAuthenticationDialog then leaves the last error of a
  // failed run alone. The struct is created outside the try block, so an error noted before an
  // exception is still reported.
  DWORD error = 0;
};

// Steps 7 and 8: the device answers GETMACHINESETTINGS, possibly after the user changed the port.
// False with run.error set when it never did; `declined` when the user gave up.
bool ReachDevice(CUserAuthenHttpXml& client, LoginUi& ui, LoginRun& run, BOOL bRetry) {
  if (client.XMLCMD_GetMachineSettings(run.connection.port, run.connection.ssl, run.securityPolicy)) return true;
  bool declined = false;
  // Compared with 1 and not just tested for nonzero: a bRetry of 2 gets no second chance. Inside
  // the loop there are two ways out, a device that answers or a user who gives up.
  if (bRetry == 1) {
    for (;;) {
      if (!ui.AskReconnect()) {
        declined = true;
        break;
      }
      const std::optional<Connection> chosen = ui.CommSettings(run.connection);
      if (!chosen) {
        declined = true;
        break;
      }
      // The choice stays in `run` even if this attempt fails too, so the next round offers it
      // again. Once the device answers, all later commands use it.
      run.connection = *chosen;
      if (client.XMLCMD_GetMachineSettings(run.connection.port, run.connection.ssl, run.securityPolicy)) return true;
    }
  }
  TraceFormat("OpenAuthenticationDialog XMLCMD_GetMachineSettings() Error\r\n");
  if (declined) {
    run.error = AUTHERR_COMMUNICATION;
  } else {
    // The last error is read before Warn, which may change it. Any other value leaves run.error at
    // 0. A user who declined has already been asked about the problem and gets no further message.
    if (GetLastError() == AUTHERR_COMMUNICATION) run.error = AUTHERR_COMMUNICATION;
    ui.Warn(Text(IDS_ERR_COMMUNICATION));
  }
  return false;
}

bool TryLogin(CUserAuthenHttpXml& client, LoginUi& ui, LoginRun& run) {
  TraceFormat("  OpenAuthenticationDialog Call HttpXmlCmd.XMLCMD_Authenticate\r\n");
  if (client.XMLCMD_Authenticate(run.connection.port, run.connection.ssl, run.userName, run.password)) {
    TraceFormat("  OpenAuthenticationDialog Ninsyou OK\r\n");
    return true;
  }
  TraceFormat("  OpenAuthenticationDialog Ninsyou NG\r\n");
  // A refused login is not the end: the message is shown and run.error stays as it is, while the
  // calling loop asks the user again. Those loops end with an accepted login or a cancelled
  // dialog.
  ui.Warn(Text(IDS_ERR_AUTHENTICATION));
  return false;
}

// Step 11: a device whose users type their ID and which lists none.
bool LoginByIdWithoutList(CUserAuthenHttpXml& client, LoginUi& ui, LoginRun& run) {
  for (;;) {
    if (!ui.EditMode(run.userName, run.password)) {
      run.error = AUTHERR_CANCELLED;
      return false;
    }
    // No list means nothing to take a name or group from. The empty display name makes KeepUser
    // ask the device for it.
    run.displayName.clear();
    run.userGroup.clear();
    if (TryLogin(client, ui, run)) return true;
  }
}

// Step 13: a device with a user list, in edit or user mode.
bool LoginWithList(CUserAuthenHttpXml& client, LoginUi& ui, LoginRun& run, const AuthenticationUserInfoW* list,
                   int count) {
  for (;;) {
    if (run.securityPolicy == kSecurityPolicyEditMode) {
      TraceFormat("  OpenAuthenticationDialog GETUSERLIST Edit-Mode\r\n");
      if (!ui.EditMode(run.userName, run.password)) {
        run.error = AUTHERR_CANCELLED;
        return false;
      }
      // An ID that matches no entry gets its display name from the device after the login.
      run.displayName.clear();
      // Both texts are cleared on each round. Otherwise an ID that matched in a refused first
      // attempt would leave its group and name behind for an unlisted ID typed in the second.
      run.userGroup.clear();
      for (int i = 0; i < count; ++i) {
        // The match is exact, letter case included, and the first entry wins. An ID without a
        // match is still sent to the device, which decides.
        if (FieldText(list[i].UserName) == run.userName) {
          run.userGroup = FieldText(list[i].UserGroup);
          run.displayName = FieldText(list[i].DisplayName);
          TraceFormat("  OpenAuthenticationDialog csUserGroup=%s\r\n", U8(run.userGroup).c_str());
          TraceFormat("  OpenAuthenticationDialog csDisplayname=%s\r\n", U8(run.displayName).c_str());
          break;
        }
      }
    } else {
      TraceFormat("  OpenAuthenticationDialog GETUSERLIST Youkoso-Mode\r\n");
      int selected = -1;
      if (!ui.UserMode(list, count, selected, run.password)) {
        run.error = AUTHERR_CANCELLED;
        return false;
      }
      // `selected` is a row of the same array that was shown, so it indexes the list directly. The
      // user name comes from the record, as the row may have shown the display name.
      run.userName = FieldText(list[selected].UserName);
      run.userGroup = FieldText(list[selected].UserGroup);
      run.displayName = FieldText(list[selected].DisplayName);
      TraceFormat("  OpenAuthenticationDialog csUseraccount=%s\r\n", U8(run.userName).c_str());
      // The trace gets a fixed text in place of the password, so its length does not show either.
      TraceFormat("  OpenAuthenticationDialog csPassword=%s\r\n", kHiddenPassword);
      TraceFormat("  OpenAuthenticationDialog csUserGroup=%s\r\n", U8(run.userGroup).c_str());
      TraceFormat("  OpenAuthenticationDialog csDisplayname=%s\r\n", U8(run.displayName).c_str());
    }
    if (TryLogin(client, ui, run)) return true;
  }
}

// Steps 14 to 16 for an accepted user.
void KeepUser(CUserAuthenHttpXml& client, LoginRun& run, BOOL bSave, AuthenticationUserInfoW* pUserInfo) {
  // Nothing to store and nothing to hand back, so the device is not asked for more. As with
  // bRetry, only a bSave of exactly 1 counts.
  if (bSave != 1 && !pUserInfo) return;
  AuthenticationUserInfoW user{};
  CopyToField(user.UserName, run.userName);
  CopyToField(user.UserGroup, run.userGroup);
  if (run.securityPolicy == kSecurityPolicyEditMode && run.displayName.empty()) {
    // The answer is not checked, because the user is already accepted and a missing display name
    // does not undo that. NetworkMode is read after this call, on the same client.
    client.XMLCMD_GetUserInfo(run.connection.port, run.connection.ssl, run.userName, user.DisplayName);
    if (client.NetworkMode()) run.optionFlags |= AUTHOPTION_NETWORK_MODE;
  } else {
    CopyToField(user.DisplayName, run.displayName);
  }
  if (bSave == 1) {
    const DWORD failure = StoreLoggedInUser(run.keyPath, user, run.password, run.optionFlags);
    if (failure != ERROR_SUCCESS) {
      // The login stands; the caller learns that the user could not be kept.
      TraceSourceError("OpenAuthenticationDialog store user Error", __LINE__);
      TraceLastError(failure);
      // This error accompanies a TRUE result: Run still succeeds, and OpenAuthenticationDialog
      // sets run.error whatever the result is.
      run.error = AUTHERR_PARAMETER;
    }
  }
  // Filled even when storing failed, since the login itself was accepted.
  if (pUserInfo) *pUserInfo = user;
}

BOOL Run(LPCWSTR printerName, LoginUi& ui, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
         AuthenticationUserInfoW* pUserInfo, LoginRun& run) {
  PrinterHandle printer;
  if (!printer.Open(printerName, false)) {
    // The error is taken before the message is shown, as the message may change it.
    run.error = GetLastError();
    ui.Warn(TwoLines(IDS_ERR_SYSTEM, TextWithNumber(IDS_ERR_NUMBER, run.error)));
    TraceFormat("OpenAuthenticationDialog OpenPrinter() Error\r\n");
    return FALSE;
  }
  std::u16string guid;
  // The failure is the returned status and not the last error, so that status is what gets traced
  // and reported.
  if (const DWORD status = ReadPrinterGuid(printer.Get(), guid); status != ERROR_SUCCESS) {
    ui.Warn(TextWith(IDS_ERR_ACCESS, u"PrinterGUID"));
    TraceFormat("OpenAuthenticationDialog GetPrinterData() Error\r\n");
    TraceLastError(status);
    run.error = status;
    return FALSE;
  }
  run.keyPath = QueueKeyPath(guid);
  std::u16string address;
  if (!GetIPAddress(printer.Get(), address, nullptr)) {
    run.error = GetLastError();
    ui.Warn(Text(IDS_ERR_NOT_NETWORK));
    TraceFormat("OpenAuthenticationDialog GetIPAddress() Error\r\n");
    TraceLastError(run.error);
    return FALSE;
  }
  // Needs the key path, which is why the GUID is read before the connection is worked out.
  run.connection = ApplyPortRule(wPort, bSSL, run.keyPath);
  TraceFormat("  OpenAuthenticationDialog wConnPort=%d,bConnSSL=%d\r\n", run.connection.port, run.connection.ssl);
  CUserAuthenHttpXml client(address);
  if (client.Failed()) {
    TraceFormat("OpenAuthenticationDialog CUserAuthenHttpXml() Error\r\n");
    ui.Warn(TextWith(IDS_ERR_ACCESS, u"tavxwire.dll"));
    run.error = AUTHERR_PARAMETER;
    return FALSE;
  }
  if (!ReachDevice(client, ui, run, bRetry)) return FALSE;
  WriteRecentTransfer(run.keyPath, run.connection);  // the device answered here; a failure changes nothing

  int count = 0;
  if (!client.XMLCMD_GetUserListNum(run.connection.port, run.connection.ssl, count)) {
    TraceFormat("OpenAuthenticationDialog XMLCMD_GetUserListNum() Error\r\n");
    ui.Warn(Text(IDS_ERR_COMMUNICATION));
    return FALSE;
  }
  bool accepted = false;
  // An empty list is fine when users type their ID, and an error otherwise. After the second
  // branch count is at least 1, so the cast to DWORD below cannot turn a negative number into a
  // huge one.
  if (count == 0 && run.securityPolicy == kSecurityPolicyEditMode) {
    accepted = LoginByIdWithoutList(client, ui, run);
  } else if (count < 1) {
    TraceFormat("OpenAuthenticationDialog XMLCMD_GetUserListNum() Error (is 0)\r\n");
    ui.Warn(Text(IDS_ERR_NO_USERS));
    return FALSE;
  } else {
    std::unique_ptr<AuthenticationUserInfoW, ListFree> list(AllocateUserList(static_cast<DWORD>(count)));
    if (!list || !client.XMLCMD_GetUserList(list.get(), count)) {
      TraceFormat("OpenAuthenticationDialog XMLCMD_GetUserList() Error\r\n");
      ui.Warn(TwoLines(IDS_ERR_IRRECOVERABLE, TextWithNumber(IDS_ERR_NUMBER, AUTHERR_PARAMETER)));
      return FALSE;
    }
    accepted = LoginWithList(client, ui, run, list.get(), count);
  }
  if (!accepted) return FALSE;
  KeepUser(client, run, bSave, pUserInfo);
  return TRUE;
}

}  // namespace

void ShowParameterError() {
  LoginUi ui(nullptr, nullptr);
  ui.Warn(TwoLines(IDS_ERR_IRRECOVERABLE, TextWithNumber(IDS_ERR_NUMBER, AUTHERR_PARAMETER)), false);
}

BOOL OpenAuthenticationDialog(LPCWSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                              AuthenticationUserInfoW* pUserInfo, const AuthenticationPrinterExW* printerEx) {
  TraceFormat("// OpenAuthenticationDialog START\r\n");
  TraceFormat("   hWnd=0x%08llx, wPort=%d, bSSL=%d, bRetry=%d, bSave=%d, pUserInfo=0x%08llx\r\n",
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hWnd)), wPort, bSSL, bRetry, bSave,
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pUserInfo)));
  // Clears what earlier calls left behind, so that an old error is not taken for one of this run,
  // for example by the check in ReachDevice.
  SetLastError(ERROR_SUCCESS);
  LoginUi ui(hWnd, printerEx);
  LoginRun run;
  BOOL result = FALSE;
  try {
    result = Run(printerName, ui, wPort, bSSL, bRetry, bSave, pUserInfo, run);
  } catch (...) {
    ui.Warn(TwoLines(IDS_ERR_SYSTEM, TextWithNumber(IDS_ERR_NUMBER, GetLastError())), false);
    TraceFormat("##OpenAuthenticationDialog Exception\r\n");
    TraceFormat("OpenAuthenticationDialog Exception\r\n");
  }
  TraceFormat("///OpenAuthenticationDialog END bRet=%d\r\n", result);
  // Three cases: a noted error is reported even beside TRUE, a clean success reports
  // ERROR_SUCCESS, and a failure without a noted error keeps the last error as the steps left it.
  // This comes after the final trace, so the trace cannot change it.
  if (run.error != 0)
    SetLastError(run.error);
  else if (result)
    SetLastError(ERROR_SUCCESS);
  return result;
}

}  // namespace ugate
