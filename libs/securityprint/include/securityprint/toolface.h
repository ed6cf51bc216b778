#pragma once

// Toolface: the security print test. It makes a printer print its test page into a file instead
// of its port, rewrites the job so that it asks for secure printing under the given user, sends
// it to the device's RAW port and puts the printer's port back.
//
// Settings (REG_DWORD values of HKEY_LOCAL_MACHINE "SOFTWARE\Pellan\Toolface", each with its
// default): "RawPort" 9100, the device's RAW port; "WaitTimeout" 30000 and "PollInterval" 500,
// the milliseconds each wait lasts at most and between its checks; "SendTimeout" 30, the seconds
// the device may take no bytes.
#include "platform/export.h"
#include "platform/types.h"

// TRUE when the job was rewritten and sent. The host is a device name or a dotted IPv4 address;
// the texts are in the ANSI code page (A) or UTF-16 (W, a null text counts as empty).
SUITE_EXPORT BOOL TestSecurityPrintA(LPCSTR host, LPCSTR printerName, LPCSTR userName);
SUITE_EXPORT BOOL TestSecurityPrintW(LPCWSTR host, LPCWSTR printerName, LPCWSTR userName);

// The type of every export, for callers that bind the library by name (platform::Library).
using PFN_TestSecurityPrintA = decltype(&TestSecurityPrintA);
using PFN_TestSecurityPrintW = decltype(&TestSecurityPrintW);
