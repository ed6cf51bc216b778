#pragma once

// CSetupPrt: the registration program's spooler work. Installs and removes the language monitor,
// the printer driver and the printer through the spooler, and on NT 5 and later installs and
// updates through the printer user interface command (RUNDLL32 printui.dll,PrintUIEntry) and
// removes the old package from the driver store with pnputil. Every operation logs and answers
// true or false; the spooler's "already installed", "already exists" and "unknown" answers count
// as success, so a repeated install or removal succeeds.
#include <string>
#include <vector>

#include "parse_inf.h"
#include "platform/types.h"

namespace qelpreg {

class CSetupPrt {
 public:
  explicit CSetupPrt(DWORD osCode) : osCode_(osCode) {}

  bool InstallLanguageMonitor(const std::string& name, const std::string& dllName);
  bool InstallPrinterDriver(const CParseInf* parseInf);
  bool InstallPrinter(const CParseInf* parseInf, const std::string& portName, const std::string& printerName);
  // True when the command could be started; it is waited for without limit.
  bool CommandInstall(const CParseInf* parseInf, const std::string& portName, const std::string& printerName);
  bool CommandUpdate(const CParseInf* parseInf);
  bool DeleteDriverStore(const std::string& infPath);
  bool UninstallPrinter(const std::string& driverName);
  bool UninstallPrinterDriver(const std::string& driverName);
  bool UninstallPrinterDriverEx(const std::string& driverName);
  bool UninstallLanguageMonitor(const std::string& name, const std::string& dllName);
  bool GetHelpPath(const std::string& driverName, std::string& helpPath);

  // The exit code of the last command that ran (-1 when none ran or it could not be read).
  int LastCommandExitCode() const { return lastExitCode_; }

  std::string GetEnvironment() const;
  DWORD GetVersionNumber() const;
  // The printer driver folder of the current environment joined with `file`; empty when the
  // folder cannot be read.
  std::string GetDriverPath(const std::string& file) const;

  // The argument vectors of the commands (each value its own argument).
  static std::vector<std::string> InstallArguments(const std::string& printerName, const std::string& infPath,
                                                   const std::string& portName, const std::string& driverName);
  static std::vector<std::string> UpdateArguments(const std::string& infPath, const std::string& driverName);
  static std::vector<std::string> DriverStoreArguments(const std::string& storedInfName);

 private:
  // Starts `program`, waits for it to end; false (last error set) when it could not start.
  bool RunCommand(const char* where, const char* program, const std::vector<std::string>& arguments);
  DWORD osCode_;
  int lastExitCode_ = -1;
};

// Whether the printer, the driver or the printer on `portName` are installed (the after-the-fact
// checks of the command-line install and update).
bool PrinterDriverInstalled(const std::string& driverName, const std::string& environment);
bool PrinterOnPort(const std::string& printerName, const std::string& portName, const std::string& driverName);

}  // namespace qelpreg
