#pragma once

// CQelpregApp: the registration program. Does all its work in InitInstance (which always answers
// false, so the program ends at once) and gives the exit code, a mask of QelpregExitCode bits,
// from ExitInstance.
#include <memory>
#include <string>

#include "command_line.h"
#include "parse_inf.h"
#include "platform/single_instance.h"

namespace qelpreg {

// QelpregExitCode bits.
inline constexpr DWORD PREG_INF_COPIED = 0x1;
inline constexpr DWORD PREG_INF_COPY_FAILED = 0x2;
inline constexpr DWORD PREG_INF_REMOVED = 0x4;
inline constexpr DWORD PREG_INF_REMOVE_FAILED = 0x8;
inline constexpr DWORD PREG_DRIVER_INSTALLED = 0x10;
inline constexpr DWORD PREG_DRIVER_INSTALL_FAILED = 0x20;
inline constexpr DWORD PREG_DRIVER_REMOVED = 0x40;
inline constexpr DWORD PREG_DRIVER_REMOVE_FAILED = 0x80;
inline constexpr DWORD PREG_PRINTER_INSTALLED = 0x100;
inline constexpr DWORD PREG_PRINTER_INSTALL_FAILED = 0x200;
inline constexpr DWORD PREG_PRINTERS_REMOVED = 0x400;
inline constexpr DWORD PREG_PRINTER_REMOVE_FAILED = 0x800;
inline constexpr DWORD PREG_MONITOR_INSTALLED = 0x1000;
inline constexpr DWORD PREG_MONITOR_INSTALL_FAILED = 0x2000;
inline constexpr DWORD PREG_MONITOR_REMOVED = 0x4000;
inline constexpr DWORD PREG_MONITOR_REMOVE_FAILED = 0x8000;
inline constexpr DWORD PREG_ADDREG_WRITTEN = 0x10000;
inline constexpr DWORD PREG_ADDREG_FAILED = 0x20000;
inline constexpr DWORD PREG_BAD_COMMAND_LINE = 0x100000;
inline constexpr DWORD PREG_PARSE_FAILED = 0x200000;
inline constexpr DWORD PREG_ALREADY_RUNNING = 0x400000;
inline constexpr DWORD PREG_UNSUPPORTED = 0x800000;
inline constexpr DWORD PREG_UPDATE_STARTED = 0x1000000;
inline constexpr DWORD PREG_UPDATE_FAILED = 0x2000000;

class CQelpregApp {
 public:
  // `appName`: the program's file base name (the named lock and the log file).
  explicit CQelpregApp(std::string appName) : appName_(std::move(appName)) {}
  bool InitInstance(const std::string& commandLine);
  DWORD ExitInstance();

 private:
  bool IsEnableOSVer();
  bool ParseCmdLine(const std::string& commandLine);
  bool Install();
  bool Update();
  bool Uninstall();
  bool InstallAddReg();
  // The command-line install and update are judged by what they left behind.
  bool CommandInstalled(DWORD commandExit);

  std::string appName_;
  std::unique_ptr<platform::NamedLock> lock_;
  DWORD exitCode_ = 0;
  DWORD osCode_ = 0;
  QelpregCommandLine command_;
  CParseInf parseInf_;
};

}  // namespace qelpreg
