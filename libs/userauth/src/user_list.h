#pragma once

// The device's user list as a UserInfoList: an array the library allocates and
// ReleaseUserList frees.
#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace ugate {

AuthenticationUserInfoW* AllocateUserList(DWORD count);
AuthenticationUserInfoA* AllocateAnsiUserList(DWORD count);
void ReleaseUserList(void* list);

AuthenticationUserInfoW* GetUserInfoListFromPrinterName(LPCWSTR printerName, WORD port, BOOL ssl, DWORD* count);
AuthenticationUserInfoW* GetUserInfoListFromIPAddress(LPCWSTR address, WORD port, BOOL ssl, DWORD* count);

}  // namespace ugate
