#pragma once

// The login flow: find the queue's device, make sure it answers (offering other port settings
// when it does not), show the login dialog that the device's security policy asks for, check the
// user with the device, then store the user for the queue and hand it back.
#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace ugate {

// TRUE when the device accepted a user. A failure to store the accepted user leaves TRUE with
// AUTHERR_PARAMETER as last error.
BOOL OpenAuthenticationDialog(LPCWSTR printerName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                              AuthenticationUserInfoW* pUserInfo, const AuthenticationPrinterExW* printerEx);

// The message box of an argument failure of the dialog exports (texts 10011 and 10016).
void ShowParameterError();

}  // namespace ugate
