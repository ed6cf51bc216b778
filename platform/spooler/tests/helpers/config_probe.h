#pragma once

// ConfigProbe.so: a configuration module for the tests that records each call. Every call is
// appended, in order, to the REG_SZ log HKEY_LOCAL_MACHINE "SOFTWARE\ConfigProbe" "Log" (entries
// ended by ";": "attach", "detach", "event <code> <queue>", "default <queue>" (a filled
// default, not a size query), "convert <queue>", "devq <queue>", "sheets <mode> <queue>",
// "caps <queue>"); a call about a
// queue is appended to that queue's printer data "ProbeCalls" too, through the spooler. Its
// CDM_DRIVER_DEFAULT reads its queue at level 2 while it converts.
//   "RefuseInitialize" (REG_DWORD 1 in the same key): DrvPrinterEvent INITIALIZE answers FALSE
//                      with ERROR_ACCESS_DENIED.
//   printer data "Answer" (REG_DWORD 0): DevQueryPrintEx answers FALSE with kProbeRefusal.
// Its DEVMODE: dmSize 220, dmDriverExtra kProbeExtra, dmDriverVersion kProbeVersion, private
// bytes kProbeFill; DrvDeviceCapabilities answers kProbeCopies for DC_COPIES.
#include <cstdint>

inline constexpr char16_t kProbeKey[] = u"SOFTWARE\\ConfigProbe";
inline constexpr std::uint16_t kProbeExtra = 16;
inline constexpr std::uint16_t kProbeVersion = 0x0102;
inline constexpr std::uint8_t kProbeFill = 0x5A;
inline constexpr std::uint32_t kProbeCopies = 77;
inline constexpr char16_t kProbeRefusal[] = u"Held by the probe";
