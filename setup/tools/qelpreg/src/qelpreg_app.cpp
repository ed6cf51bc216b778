/*
 * Carries one registration command from start to exit code. InitInstance takes the named lock,
 * opens the log, checks the system, reads the command line and the INF, then runs one of Install,
 * Update or Uninstall. Each stage relies on members filled before it: osCode_ and command_ feed
 * the INF parser, and parseInf_ feeds the setup classes. Results build up as bits in exitCode_,
 * which ExitInstance returns, so InitInstance has to run first.
 */
#include "qelpreg_app.h"

#include <filesystem>
#include <system_error>

#include "os_code.h"
#include "qelpreg_log.h"
#include "register.h"
#include "setup_inf.h"
#include "setup_prt.h"

namespace qelpreg {

bool CQelpregApp::InitInstance(const std::string& commandLine) {
  lock_ = std::make_unique<platform::NamedLock>(appName_);
  if (!lock_->TryAcquire()) {
    // The log is opened only once the lock is held, so this exit reports through its bit alone.
    lock_.reset();
    exitCode_ |= PREG_ALREADY_RUNNING;
    return false;
  }
  Log().Open(appName_);
  Log().Header();
  if (!IsEnableOSVer()) {
    exitCode_ |= PREG_UNSUPPORTED;
    return false;
  }
  if (!ParseCmdLine(commandLine)) {
    exitCode_ |= PREG_BAD_COMMAND_LINE;
    return false;
  }
  if (!parseInf_.ParseInf(command_.infPath, osCode_, command_.driverName)) {
    exitCode_ |= PREG_PARSE_FAILED;
    return false;
  }
  // ParseCmdLine let exactly one of the three mode bits through, so the last branch can only be an
  // uninstall. The return values are dropped because the outcome is already in exitCode_.
  if (command_.mode & PREG_MODE_INSTALL)
    Install();
  else if (command_.mode & PREG_MODE_UPDATE)
    Update();
  else
    Uninstall();
  return false;
}

DWORD CQelpregApp::ExitInstance() {
  lock_.reset();
  LogLine("ExitCode     = 0x%08x", exitCode_);
  return exitCode_;
}

bool CQelpregApp::IsEnableOSVer() {
  osCode_ = CurrentOsCode();
  if (const auto name = OsName(osCode_)) LogLine("CQelpregApp::IsEnableOSVer OS Version   = %s", name->c_str());
  if (IsEnableOsCode(osCode_)) return true;
  Log().Error("CQelpregApp::IsEnableOSVer", "The check of the OS version");
  return false;
}

bool CQelpregApp::ParseCmdLine(const std::string& commandLine) {
  if (commandLine.empty()) {
    Log().Error("CQelpregApp::ParseCmdLine", "CommadLine is NULL");
    return false;
  }
  LogLine("CQelpregApp::ParseCmdLine  Commad Line  = %s", commandLine.c_str());
  command_ = ParseQelpregCommandLine(commandLine);
  LogLine("CQelpregApp::ParseCmdLine  Install Mode = 0x%08x", command_.mode);
  LogLine("CQelpregApp::ParseCmdLine  Inf Path     = %s", command_.infPath.c_str());
  LogLine("CQelpregApp::ParseCmdLine  Port Name    = %s", command_.portName.c_str());
  LogLine("CQelpregApp::ParseCmdLine  Printer Name = %s", command_.printerName.c_str());
  LogLine("CQelpregApp::ParseCmdLine  Driver Name  = %s", command_.driverName.c_str());
  // The copy-INF bits are masked off, as they only modify a mode. Install together with update
  // matches none of the three values and is refused, as is a mode of zero.
  const DWORD mode = command_.mode & (PREG_MODE_INSTALL | PREG_MODE_UNINSTALL | PREG_MODE_UPDATE);
  if (mode != PREG_MODE_INSTALL && mode != PREG_MODE_UNINSTALL && mode != PREG_MODE_UPDATE) {
    Log().Error("CQelpregApp::ParseCmdLine", "Install Mode Error");
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(command_.infPath, ec)) {
    Log().Error("CQelpregApp::ParseCmdLine", "Inf Not Found");
    return false;
  }
  return true;
}

bool CQelpregApp::InstallAddReg() {
  // One writer serves all sections, so consecutive lines under the same subkey reuse its open key.
  // The first failing line stops the loop, and values written before it stay.
  CRegister writer;
  for (const std::string& section : parseInf_.GetAddReg())
    for (const std::string& line : parseInf_.GetAddRegData(section))
      if (!writer.InstallAddReg(line)) return false;
  return true;
}

// Needs a zero exit code, a stored INF, an installed driver and a printer on the requested port;
// the first one lacking ends the check. With no printer name given, the printer is looked for
// under the driver's name.
bool CQelpregApp::CommandInstalled(DWORD commandExit) {
  if (commandExit != 0) return false;
  CSetupInf setupInf(osCode_, &parseInf_);
  CSetupPrt setupPrt(osCode_);
  const std::string driver = parseInf_.GetDriverName();
  const std::string printer = command_.printerName.empty() ? driver : command_.printerName;
  return !setupInf.GetSystemInfPath(command_.infPath).empty() &&
         PrinterDriverInstalled(driver, setupPrt.GetEnvironment()) && PrinterOnPort(printer, command_.portName, driver);
}

bool CQelpregApp::Install() {
  LogLine("CQelpregApp::Install Start");
  const bool copyOnly = (command_.mode & PREG_MODE_COPYINFONLY) != 0;
  bool ret = true;
  // With the plain copy bit an NT6 system skips this step, while copy-only runs it everywhere. A
  // failed copy sets its bit but does not stop the rest of the install.
  if (copyOnly || ((command_.mode & PREG_MODE_COPYINF) && !IsNt6(osCode_))) {
    LogLine("CQelpregApp::Install INF");
    CSetupInf setupInf(osCode_, &parseInf_);
    ret = setupInf.CopyInf(command_.infPath);
    exitCode_ |= ret ? PREG_INF_COPIED : PREG_INF_COPY_FAILED;
    if (copyOnly) {
      LogLine("CQelpregApp::Install End PREG_MODE_COPYINFONLY ret=%d", ret);
      return ret;
    }
  }
  CSetupPrt setupPrt(osCode_);
  std::string monitor, dll;
  const bool hasMonitor = parseInf_.GetLanguageMonitor(monitor, dll) && !monitor.empty() && !dll.empty();
  // The old family is installed step by step, the monitor before the driver and the driver before
  // the printer that needs it. A failure returns at once and undoes nothing, so the success bits
  // of earlier steps remain. A full run with INF copy, monitor and AddReg ends with 0x11111.
  if (IsOldFamily(osCode_)) {
    if (hasMonitor) {
      if (!setupPrt.InstallLanguageMonitor(monitor, dll)) {
        exitCode_ |= PREG_MONITOR_INSTALL_FAILED;
        LogLine("CQelpregApp::Install End InstallLanguageMonitor Error ret=%d", 0);
        return false;
      }
      exitCode_ |= PREG_MONITOR_INSTALLED;
    }
    if (!parseInf_.GetAddReg().empty()) {
      if (!InstallAddReg()) {
        exitCode_ |= PREG_ADDREG_FAILED;
        LogLine("CQelpregApp::Install End InstallAddReg Error ret=%d", 0);
        return false;
      }
      exitCode_ |= PREG_ADDREG_WRITTEN;
    }
    if (!setupPrt.InstallPrinterDriver(&parseInf_)) {
      exitCode_ |= PREG_DRIVER_INSTALL_FAILED;
      LogLine("CQelpregApp::Install End InstallPrinterDriver Error ret=%d", 0);
      return false;
    }
    exitCode_ |= PREG_DRIVER_INSTALLED;
    if (!setupPrt.InstallPrinter(&parseInf_, command_.portName, command_.printerName)) {
      exitCode_ |= PREG_PRINTER_INSTALL_FAILED;
      LogLine("CQelpregApp::Install End InstallPrinter Error ret=%d", 0);
      return false;
    }
    exitCode_ |= PREG_PRINTER_INSTALLED;
  } else {
    ret = setupPrt.CommandInstall(&parseInf_, command_.portName, command_.printerName);
    if (ret) {
      // Started is not installed: the stored INF, the driver and the printer on its port must be there.
      const bool installed = CommandInstalled(setupPrt.LastCommandExitCode());
      // The three bits move together: 0x111 when all checks passed, 0x222 when one failed,
      // whichever it was.
      exitCode_ |= installed ? PREG_INF_COPIED | PREG_DRIVER_INSTALLED | PREG_PRINTER_INSTALLED
                             : PREG_INF_COPY_FAILED | PREG_DRIVER_INSTALL_FAILED | PREG_PRINTER_INSTALL_FAILED;
      if (!monitor.empty()) exitCode_ |= PREG_MONITOR_INSTALLED;
      if (!parseInf_.GetAddReg().empty()) exitCode_ |= PREG_ADDREG_WRITTEN;
      ret = installed;
    } else {
      exitCode_ |= PREG_UNSUPPORTED;
    }
  }
  LogLine("CQelpregApp::Install End ret=%d", ret);
  return ret;
}

// On the old family nothing is run, ret stays true and no bit is set. Elsewhere the && order
// matters: the exit code is read only after the command has run.
bool CQelpregApp::Update() {
  LogLine("CQelpregApp::Update Start");
  bool ret = true;
  if (!IsOldFamily(osCode_)) {
    CSetupPrt setupPrt(osCode_);
    ret = setupPrt.CommandUpdate(&parseInf_) && setupPrt.LastCommandExitCode() == 0 &&
          PrinterDriverInstalled(parseInf_.GetDriverName(), setupPrt.GetEnvironment());
    exitCode_ |= ret ? PREG_UPDATE_STARTED : PREG_UPDATE_FAILED;
  }
  LogLine("CQelpregApp::Update End ret=%d", ret);
  return ret;
}

// Removes printers before the driver, because the spooler refuses to delete a driver that a
// printer still uses. Failure at either returns before the INF is touched, while a failed monitor
// removal still lets the INF step run. Success throughout, with monitor and INF, gives 0x4444.
bool CQelpregApp::Uninstall() {
  LogLine("CQelpregApp::Uninstall Start");
  bool ret = true;
  if (!(command_.mode & PREG_MODE_COPYINFONLY)) {
    CSetupPrt setupPrt(osCode_);
    const std::string driver = parseInf_.GetDriverName();
    if (!setupPrt.UninstallPrinter(driver)) {
      exitCode_ |= PREG_PRINTER_REMOVE_FAILED;
      LogLine("CQelpregApp::Uninstall End UninstallPrinter Error ret=%d", 0);
      return false;
    }
    exitCode_ |= PREG_PRINTERS_REMOVED;
    const bool removed =
        IsOldFamily(osCode_) ? setupPrt.UninstallPrinterDriver(driver) : setupPrt.UninstallPrinterDriverEx(driver);
    if (!removed) {
      exitCode_ |= PREG_DRIVER_REMOVE_FAILED;
      LogLine("CQelpregApp::Uninstall End UninstallPrinterDriver Error ret=%d", 0);
      return false;
    }
    exitCode_ |= PREG_DRIVER_REMOVED;
    std::string monitor, dll;
    if (parseInf_.GetLanguageMonitor(monitor, dll) && !monitor.empty() && !dll.empty()) {
      ret = setupPrt.UninstallLanguageMonitor(monitor, dll);
      exitCode_ |= ret ? PREG_MONITOR_REMOVED : PREG_MONITOR_REMOVE_FAILED;
    }
  }
  if (command_.mode & (PREG_MODE_COPYINFONLY | PREG_MODE_COPYINF)) {
    LogLine("CQelpregApp::Uninstall INF");
    CSetupInf setupInf(osCode_, &parseInf_);
    ret = setupInf.RemoveInf(command_.infPath);
    exitCode_ |= ret ? PREG_INF_REMOVED : PREG_INF_REMOVE_FAILED;
  }
  LogLine("CQelpregApp::Uninstall End ret=%d", ret);
  return ret;
}

}  // namespace qelpreg
