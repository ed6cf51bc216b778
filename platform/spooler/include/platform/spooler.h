#pragma once

// The print spooler: printers (queues) with their data values, drivers, monitors, ports, the port
// monitors' XcvData channel, and jobs, with the Windows call shapes. Functions return BOOL (or a
// handle, or a job id) and leave the reason of a failure in the thread's last error; the printer
// data functions return the Windows error number instead, as on Windows.
//
// The store is the machine hive of the registry (see platform/registry.h), under
// HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Print":
//   Printers\<printer>                  "Name", "Share Name", "Port", "Printer Driver",
//                                       "Description", "Location", "Datatype", "Print Processor",
//                                       "Parameters", "Separator File" (REG_SZ); "Attributes",
//                                       "Status", "Priority", "Default Priority", "StartTime",
//                                       "UntilTime" (REG_DWORD); "Default DevMode" (REG_BINARY)
//   Printers\<printer>\PrinterDriverData the printer data values (GetPrinterData); other keys of
//                                       GetPrinterDataEx are further subkeys of Printers\<printer>
//   Environments\<environment>\Drivers\<driver>   "Version", "Driver", "Data File",
//                                       "Configuration File", "Help File", "Monitor", "Datatype",
//                                       "Dependent Files" (REG_MULTI_SZ)
//   Monitors\<monitor>                  "Driver"; the two built-in monitors "Local Port" and
//                                       "Standard TCP/IP Port" are always there
//   Monitors\Standard TCP/IP Port\Ports\<port>   "Protocol", "Version", "PortNumber", "HostName",
//                                       "IPAddress", "Queue", "Double Spool", "SNMP Community",
//                                       "SNMP Enabled", "SNMP Index"
//   Jobs\<job id>                       the job's record; its data is the spool file
//                                       <root>/spooler/PRINTERS/<job id>.SPL
// Local ports are the values of HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Ports"; "FILE:" is always there. Driver files
// live in GetPrinterDriverDirectory: <root>/spooler/drivers/<environment folder>.
//
// Each call reads or changes the store in one step under the hive's lock, so every change is
// whole and a concurrent reader (in this or another process) sees the state before or after it.
//
// Ports: a local port named by an absolute path is a file port (a finished job is written to that
// file, whole); "FILE:" writes to the job's output file; "NUL:" drops the job. A Standard TCP/IP
// port with the RAW protocol sends a finished job to its host and port number over TCP. Jobs are
// sent when EndDocPrinter is called, before it returns; a job the port does not take stays queued
// with JOB_STATUS_ERROR and EndDocPrinter answers FALSE with the reason.
//
// Names of printers, drivers, monitors and ports compare without regard to case. Only the local
// server exists: a server name must be null, empty, or this machine ("\\localhost", "\\" and the
// host name).
#include "platform/error.h"
#include "platform/export.h"
#include "platform/spooler_types.h"
#include "platform/types.h"

namespace platform {

// Printers. The name is a printer's name, a server (null or a server name: a server handle for
// the server's calls), ",XcvMonitor <monitor>" or ",XcvPort <port>" (a handle for XcvData),
// optionally after a server name and a backslash. Without defaults a printer handle gets
// PRINTER_ACCESS_USE, a server handle SERVER_ACCESS_ENUMERATE.
PLATFORM_API BOOL OpenPrinterW(LPCWSTR printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults);
PLATFORM_API BOOL ClosePrinter(HANDLE printer);

// The configuration module of a printer's driver takes part in these calls
// (platform/printer_interface.h).
//
// Levels 1, 2, 4 and 5. With a buffer too small (or none) FALSE, ERROR_INSUFFICIENT_BUFFER and
// the size in `needed`. Strings and the DEVMODE are placed in the buffer after the records.
PLATFORM_API BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2 replaces the printer's fields (a new pPrinterName renames it; a null pDevMode keeps the
// stored one); level 0 takes PRINTER_CONTROL_PAUSE, _RESUME and _PURGE. Needs
// PRINTER_ACCESS_ADMINISTER.
PLATFORM_API BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
// PRINTER_ENUM_LOCAL (or PRINTER_ENUM_NAME with the local server's name), levels 1, 2, 4 and 5,
// in name order.
PLATFORM_API BOOL EnumPrintersW(DWORD flags, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                LPDWORD returned);
// Level 2: name, port and driver are required; the port and driver must exist. Returns a handle
// with PRINTER_ALL_ACCESS; ERROR_PRINTER_ALREADY_EXISTS for a name in use.
PLATFORM_API HANDLE AddPrinterW(LPCWSTR serverName, DWORD level, LPBYTE info);
// Removes the printer, its data values and its jobs. Needs DELETE.
PLATFORM_API BOOL DeletePrinter(HANDLE printer);

// The user's default printer, kept in HKEY_CURRENT_USER "Software\Microsoft\Windows
// NT\CurrentVersion\Windows" "Device" ("<printer>,winspool,Ne00:") as Windows keeps it.
// GetDefaultPrinterW: the name with its NUL and its size in characters; ERROR_INSUFFICIENT_BUFFER
// with the size needed; ERROR_FILE_NOT_FOUND when there is none (also once its queue is deleted).
// SetDefaultPrinterW: a printer's name (ERROR_INVALID_PRINTER_NAME for none such); null or empty
// keeps the default there is, else makes the first printer in name order the default.
PLATFORM_API BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size);
PLATFORM_API BOOL SetDefaultPrinterW(LPCWSTR printerName);

// Printer data values, kept with their type and bytes exactly as written. Results are Windows
// error numbers: ERROR_FILE_NOT_FOUND for a missing value, ERROR_MORE_DATA with the size in
// `needed` when `size` is too small. Setting needs PRINTER_ACCESS_ADMINISTER. GetPrinterData and
// SetPrinterData use the key "PrinterDriverData"; a key may name subkeys with "\".
PLATFORM_API DWORD GetPrinterDataW(HANDLE printer, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                                   LPDWORD needed);
PLATFORM_API DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data,
                                     DWORD size, LPDWORD needed);
PLATFORM_API DWORD SetPrinterDataW(HANDLE printer, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size);
PLATFORM_API DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type, const BYTE* data,
                                     DWORD size);
PLATFORM_API DWORD DeletePrinterDataW(HANDLE printer, LPCWSTR valueName);
PLATFORM_API DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName);

// Drivers, levels 2 and 3 (DRIVER_INFO_2W is the start of DRIVER_INFO_3W). "Windows x64",
// "Windows NT x86" and "Windows 4.0" are known; null or empty is the host's own environment, which
// follows the platform's version (platform/version.h): "Windows 4.0" on the 9x family, "Windows
// x64" exactly when the played Windows is 64-bit (IsWindows64Bit: NT 5.2 on, the default), else
// "Windows NT x86". A printer takes only a driver of the
// host's own environment (else ERROR_UNKNOWN_PRINTER_DRIVER). A file named without a folder is
// in the environment's driver directory and is answered with its full path there.
// ERROR_PRINTER_DRIVER_ALREADY_INSTALLED for a name in use (AddPrinterDriverExW with
// APD_COPY_NEW_FILES or APD_COPY_ALL_FILES replaces it instead).
PLATFORM_API BOOL AddPrinterDriverW(LPCWSTR serverName, DWORD level, LPBYTE info);
PLATFORM_API BOOL AddPrinterDriverExW(LPCWSTR serverName, DWORD level, LPBYTE info, DWORD flags);
// Levels 1, 2 and 3; the printer's driver.
PLATFORM_API BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                    LPDWORD needed);
PLATFORM_API BOOL EnumPrinterDriversW(LPCWSTR serverName, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                      LPDWORD needed, LPDWORD returned);
// ERROR_UNKNOWN_PRINTER_DRIVER when missing, ERROR_PRINTER_DRIVER_IN_USE while a printer uses
// it. With DPD_DELETE_UNUSED_FILES the driver's files in the driver directory that no other
// driver names are deleted too.
PLATFORM_API BOOL DeletePrinterDriverW(LPCWSTR serverName, LPCWSTR environment, LPCWSTR driverName);
PLATFORM_API BOOL DeletePrinterDriverExW(LPCWSTR serverName, LPCWSTR environment, LPCWSTR driverName, DWORD deleteFlags,
                                         DWORD versionFlag);
// Level 1: the folder as a NUL-terminated text; the folder is created.
PLATFORM_API BOOL GetPrinterDriverDirectoryW(LPCWSTR serverName, LPCWSTR environment, DWORD level, LPBYTE buffer,
                                             DWORD size, LPDWORD needed);

// Monitors, levels 1 and 2. ERROR_PRINT_MONITOR_ALREADY_INSTALLED for a name in use,
// ERROR_UNKNOWN_PRINT_MONITOR when missing, ERROR_PRINT_MONITOR_IN_USE for a built-in monitor.
PLATFORM_API BOOL AddMonitorW(LPCWSTR serverName, DWORD level, LPBYTE info);
PLATFORM_API BOOL DeleteMonitorW(LPCWSTR serverName, LPCWSTR environment, LPCWSTR monitorName);
PLATFORM_API BOOL EnumMonitorsW(LPCWSTR serverName, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                LPDWORD returned);

// Ports, levels 1 and 2: the local ports (monitor "Local Port"), then the Standard TCP/IP ports
// (monitor "TCPMON.DLL"), each in name order.
PLATFORM_API BOOL EnumPortsW(LPCWSTR serverName, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned);

// The port monitors' channel, on a handle of ",XcvMonitor <monitor>" or ",XcvPort <port>". TRUE
// when the call reached the monitor; the monitor's answer is in `status`:
//   ",XcvMonitor Local Port"            "AddPort", "DeletePort": the port name (UTF-16 with its
//                                       NUL) as input; need SERVER_ACCESS_ADMINISTER.
//                                       ERROR_ALREADY_EXISTS, ERROR_UNKNOWN_PORT, ERROR_BUSY (a
//                                       printer uses it), ERROR_INVALID_PARAMETER (a bad name).
//   ",XcvMonitor Standard TCP/IP Port"  "AddPort": a PORT_DATA_1 as input; needs
//                                       SERVER_ACCESS_ADMINISTER. ERROR_ALREADY_EXISTS for a port
//                                       name in use, ERROR_INVALID_PARAMETER for a bad record.
//   ",XcvPort <Standard TCP/IP port>"   "IPAddress": the port's host address (UTF-16 with its
//                                       NUL) as output; ERROR_INSUFFICIENT_BUFFER with the size in
//                                       `needed` when `outputSize` is too small.
// Any other data name is answered with the status ERROR_NOT_SUPPORTED.
PLATFORM_API BOOL XcvDataW(HANDLE xcv, LPCWSTR dataName, const BYTE* input, DWORD inputSize, LPBYTE output,
                           DWORD outputSize, LPDWORD needed, LPDWORD status);

// Jobs. StartDocPrinterW (level 1, datatype "RAW" or none, or kJournalDatatype) opens a job on a
// printer handle and returns its id (0 on failure); WritePrinter appends to its spool file and may
// take fewer bytes than given (see SpoolerSettings); EndDocPrinter ends it and sends it to the
// printer's port; AbortPrinter drops it. A journal job (pages a printer DC recorded) is not sent:
// the despool program beside this library (gdidespool QUEUE JOB SPOOLFILE DOCUMENT) plays it on the
// queue's graphics driver, whose output is a job of its own, and the journal job ends with the
// program's exit code as its error. ERROR_SPL_NO_STARTDOC without an open job; ERROR_PRINT_CANCELLED once
// the job was cancelled.
inline constexpr char16_t kJournalDatatype[] = u"JOURNAL";
PLATFORM_API DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
PLATFORM_API BOOL StartPagePrinter(HANDLE printer);
PLATFORM_API BOOL EndPagePrinter(HANDLE printer);
PLATFORM_API BOOL WritePrinter(HANDLE printer, LPCVOID data, DWORD size, LPDWORD written);
PLATFORM_API BOOL EndDocPrinter(HANDLE printer);
PLATFORM_API BOOL AbortPrinter(HANDLE printer);

// Levels 1 and 2 of the printer's job `jobId` (ERROR_INVALID_PARAMETER when it has none).
PLATFORM_API BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 0 with JOB_CONTROL_CANCEL or _DELETE (the job and its spool file go), _PAUSE, _RESUME;
// levels 1 and 2 set the document name and priority. Another user's job needs
// PRINTER_ACCESS_ADMINISTER.
PLATFORM_API BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command);
// Levels 1 and 2, in the order the jobs were started, `count` of them from position `first`.
PLATFORM_API BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
                            LPDWORD needed, LPDWORD returned);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::AbortPrinter;
using platform::AddMonitorW;
using platform::AddPrinterDriverExW;
using platform::AddPrinterDriverW;
using platform::AddPrinterW;
using platform::ClosePrinter;
using platform::DeleteMonitorW;
using platform::DeletePrinter;
using platform::DeletePrinterDataExW;
using platform::DeletePrinterDataW;
using platform::DeletePrinterDriverExW;
using platform::DeletePrinterDriverW;
using platform::EndDocPrinter;
using platform::EndPagePrinter;
using platform::EnumJobsW;
using platform::EnumMonitorsW;
using platform::EnumPortsW;
using platform::EnumPrinterDriversW;
using platform::EnumPrintersW;
using platform::GetDefaultPrinterW;
using platform::GetJobW;
using platform::GetPrinterDataExW;
using platform::GetPrinterDataW;
using platform::GetPrinterDriverDirectoryW;
using platform::GetPrinterDriverW;
using platform::GetPrinterW;
using platform::OpenPrinterW;
using platform::SetDefaultPrinterW;
using platform::SetJobW;
using platform::SetPrinterDataExW;
using platform::SetPrinterDataW;
using platform::SetPrinterW;
using platform::StartDocPrinterW;
using platform::StartPagePrinter;
using platform::WritePrinter;
using platform::XcvDataW;
