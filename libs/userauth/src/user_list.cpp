/*
 * Fetches the device's users as one zeroed array, reached either through a print queue or directly
 * by address. Both paths ask for the number of users first, then let ReadList allocate that many
 * records and fill them from the same client. The queue path also takes its port from the queue's
 * stored connection when none is given, and stores the connection that worked. On success the
 * array passes to the caller, who must free it with ReleaseUserList; on failure the result is null
 * and count is left untouched.
 */
#include "user_list.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "device_client.h"
#include "platform/error.h"
#include "printer_queue.h"
#include "queue_address.h"
#include "ugate_trace.h"
#include "user_store.h"

namespace ugate {
namespace {

struct ListFree {
  void operator()(AuthenticationUserInfoW* list) const { ReleaseUserList(list); }
};
using ListPtr = std::unique_ptr<AuthenticationUserInfoW, ListFree>;

// Fetches the list of `count` users from the reply the client just read; null when it does not
// hold exactly that many.
ListPtr ReadList(CUserAuthenHttpXml& client, int count) {
  // The callers rule out counts below 1 beforehand: calloc of 0 may return null, which would be
  // reported here as lack of memory. The smart pointer frees the array if the read below fails.
  ListPtr list(AllocateUserList(static_cast<DWORD>(count)));
  if (!list) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  if (!client.XMLCMD_GetUserList(list.get(), count)) return nullptr;
  return list;
}

}  // namespace

AuthenticationUserInfoW* AllocateUserList(DWORD count) {
  return static_cast<AuthenticationUserInfoW*>(std::calloc(count, sizeof(AuthenticationUserInfoW)));
}

AuthenticationUserInfoA* AllocateAnsiUserList(DWORD count) {
  return static_cast<AuthenticationUserInfoA*>(std::calloc(count, sizeof(AuthenticationUserInfoA)));
}

void ReleaseUserList(void* list) { std::free(list); }

AuthenticationUserInfoW* GetUserInfoListFromPrinterName(LPCWSTR printerName, WORD port, BOOL ssl, DWORD* count) {
  SetLastError(ERROR_SUCCESS);
  PrinterHandle printer;
  std::u16string keyPath;
  if (!OpenQueue("GetUserInfoListFromPrinterName", printerName, printer, keyPath)) return nullptr;
  std::u16string address;
  if (!GetIPAddress(printer.Get(), address, nullptr)) {
    const DWORD error = GetLastError();
    TraceFormat("GetUserInfoListFromPrinterName GetIPAddress() Error\r\n");
    TraceLastError(error);
    SetLastError(error);
    return nullptr;
  }
  const Connection connection = ApplyPortRule(port, ssl, keyPath);
  CUserAuthenHttpXml client(address);
  if (client.Failed()) {
    TraceFormat("GetUserInfoListFromPrinterName CUserAuthenHttpXml() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
    return nullptr;
  }
  int users = 0;
  if (!client.XMLCMD_GetUserListNum(connection.port, connection.ssl, users) || users < 1) {
    TraceFormat("GetUserInfoListFromPrinterName XMLCMD_GetUserListNum() Error\r\n");
    SetLastError(AUTHERR_COMMUNICATION);
    return nullptr;
  }
  ListPtr list = ReadList(client, users);
  if (!list) return nullptr;
  // The list is already complete, so a failed store does not discard it: the caller gets the list,
  // with AUTHERR_PARAMETER as the last error.
  if (WriteRecentTransfer(keyPath, connection) != ERROR_SUCCESS) {
    TraceFormat("GetUserInfoListFromPrinterName RegSetValueEx() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
  }
  *count = static_cast<DWORD>(users);
  return list.release();
}

AuthenticationUserInfoW* GetUserInfoListFromIPAddress(LPCWSTR address, WORD port, BOOL ssl, DWORD* count) {
  SetLastError(ERROR_SUCCESS);
  // Without a queue there is no stored connection to consult; only ssl 1 selects 443.
  const WORD usedPort = port != 0 ? port : (ssl == 1 ? kDefaultHttpsPort : kDefaultHttpPort);
  CUserAuthenHttpXml client(address);
  if (client.Failed()) {
    TraceFormat("GetUserInfoListFromIPAddress CUserAuthenHttpXml() Error\r\n");
    SetLastError(AUTHERR_PARAMETER);
    return nullptr;
  }
  int users = 0;
  if (!client.XMLCMD_GetUserListNum(usedPort, ssl, users) || users < 0) {
    TraceFormat("GetUserInfoListFromIPAddress XMLCMD_GetUserListNum() Error\r\n");
    SetLastError(AUTHERR_COMMUNICATION);
    return nullptr;
  }
  // No users is told apart from a failed exchange: null comes back without an error code being set
  // here. The queue path treats 0 as AUTHERR_COMMUNICATION.
  if (users == 0) {
    TraceFormat("GetUserInfoListFromIPAddress XMLCMD_GetUserListNum() Error(UserListNum == 0)\r\n");
    return nullptr;
  }
  ListPtr list = ReadList(client, users);
  if (!list) return nullptr;
  *count = static_cast<DWORD>(users);
  SetLastError(ERROR_SUCCESS);
  return list.release();
}

}  // namespace ugate
