#pragma once

// tavfhawk: the network device search library. It starts the search agent program beside it,
// reads the devices the agent found from Findhawk.ini, and lets the user pick one in the
// "Device Search" dialog.
//
// A parent window is the caller's QWidget* passed as HWND (null: no owner). Without a
// QApplication in the process no dialog or message box can be shown: the selection dialog then
// counts as cancelled, and a search runs without its progress dialog.
//
// Arrays handed out by the Detected exports lie on this library's heap and are freed with
// FHAFreeMFPAddrW / FHAFreeMFPAddrA.
#include <cstddef>

#include "platform/export.h"
#include "platform/types.h"

// One detected device, UTF-16 form.
struct tagFHAMFPADDRW {
  WCHAR IPv4[16];  // dotted address, or for a typed entry the typed address or host name
  WCHAR IPv6[40];
  WCHAR MachineName[44];  // at most 40 characters are used
  WCHAR NetBIOSName[16];
  WCHAR RomVersion[20];  // at most 16 characters are used
  WORD HTTP;
  WORD HTTPS;
};
static_assert(sizeof(tagFHAMFPADDRW) == 276);
static_assert(offsetof(tagFHAMFPADDRW, IPv6) == 32 && offsetof(tagFHAMFPADDRW, MachineName) == 112 &&
              offsetof(tagFHAMFPADDRW, NetBIOSName) == 200 && offsetof(tagFHAMFPADDRW, RomVersion) == 232 &&
              offsetof(tagFHAMFPADDRW, HTTP) == 272 && offsetof(tagFHAMFPADDRW, HTTPS) == 274);

// The same in the process ANSI code page. A text that does not fit is cut at a character
// boundary, NUL-terminated.
struct tagFHAMFPADDRA {
  char IPv4[16];
  char IPv6[40];
  char MachineName[48];
  char NetBIOSName[16];
  char RomVersion[24];
  WORD HTTP;
  WORD HTTPS;
};
static_assert(sizeof(tagFHAMFPADDRA) == 148);
static_assert(offsetof(tagFHAMFPADDRA, IPv6) == 16 && offsetof(tagFHAMFPADDRA, MachineName) == 56 &&
              offsetof(tagFHAMFPADDRA, NetBIOSName) == 104 && offsetof(tagFHAMFPADDRA, RomVersion) == 120 &&
              offsetof(tagFHAMFPADDRA, HTTP) == 144 && offsetof(tagFHAMFPADDRA, HTTPS) == 146);

using FHAMFPADDRW = tagFHAMFPADDRW;
using FHAMFPADDRA = tagFHAMFPADDRA;

// Values of the error argument.
inline constexpr int FHA_ERROR_NONE = 0;
inline constexpr int FHA_ERROR_CANCELLED = 1;       // ended without a message
inline constexpr int FHA_ERROR_COMMUNICATION = 2;   // "An error has occurred while communicating with the machine."
inline constexpr int FHA_ERROR_PROCESS = 3;         // the agent could not run, or another failure
inline constexpr int FHA_ERROR_MEMORY_OR_FILE = 4;  // out of memory, or a file failure
// Any other value is an exit code of the search agent.

// Flags of FHAGetSelectedMFPAddr.
inline constexpr DWORD FHA_SELECT_NO_DIALOG = 0x1;         // return the stored last choice
inline constexpr DWORD FHA_SELECT_ADDRESS_READONLY = 0x2;  // the initial address cannot be edited
// Flags of FHAGetDetectedMFPAddr.
inline constexpr DWORD FHA_DETECT_NO_SEARCH = 0x1;  // return the results of the last search

// TRUE when `address` was filled with the user's (or the stored) choice.
SUITE_EXPORT BOOL FHAGetSelectedMFPAddrW(HWND parent, tagFHAMFPADDRW* address, DWORD flags, LPCWSTR initialAddress,
                                         int* error);
SUITE_EXPORT BOOL FHAGetSelectedMFPAddrA(HWND parent, tagFHAMFPADDRA* address, DWORD flags, LPCSTR initialAddress,
                                         int* error);

// The detected devices (searching first unless FHA_DETECT_NO_SEARCH), or null with *count 0.
SUITE_EXPORT tagFHAMFPADDRW* FHAGetDetectedMFPAddrW(HWND parent, DWORD flags, UINT* count, int* error);
SUITE_EXPORT tagFHAMFPADDRA* FHAGetDetectedMFPAddrA(HWND parent, DWORD flags, UINT* count, int* error);

// As above, searching on `sendPort` (cut to 16 bits), which stays the search port of this
// process; Findhawk.ini keeps its own.
SUITE_EXPORT tagFHAMFPADDRW* FHAGetDetectedMFPAddrSpecifyPortW(HWND parent, DWORD flags, UINT* count, int* error,
                                                               int sendPort);
SUITE_EXPORT tagFHAMFPADDRA* FHAGetDetectedMFPAddrSpecifyPortA(HWND parent, DWORD flags, UINT* count, int* error,
                                                               int sendPort);

// Frees an array of a Detected export; null is accepted.
SUITE_EXPORT void FHAFreeMFPAddrW(tagFHAMFPADDRW* addresses);
SUITE_EXPORT void FHAFreeMFPAddrA(tagFHAMFPADDRA* addresses);

// The type of every export, for callers that bind the library by name (platform::Library).
using PFN_FHAGetSelectedMFPAddrW = decltype(&FHAGetSelectedMFPAddrW);
using PFN_FHAGetSelectedMFPAddrA = decltype(&FHAGetSelectedMFPAddrA);
using PFN_FHAGetDetectedMFPAddrW = decltype(&FHAGetDetectedMFPAddrW);
using PFN_FHAGetDetectedMFPAddrA = decltype(&FHAGetDetectedMFPAddrA);
using PFN_FHAGetDetectedMFPAddrSpecifyPortW = decltype(&FHAGetDetectedMFPAddrSpecifyPortW);
using PFN_FHAGetDetectedMFPAddrSpecifyPortA = decltype(&FHAGetDetectedMFPAddrSpecifyPortA);
using PFN_FHAFreeMFPAddrW = decltype(&FHAFreeMFPAddrW);
using PFN_FHAFreeMFPAddrA = decltype(&FHAFreeMFPAddrA);
