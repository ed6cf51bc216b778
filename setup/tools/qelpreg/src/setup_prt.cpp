/*
 * Turns INF values and an OS code into spooler calls that add or delete a language monitor, a
 * printer driver and a printer, or into rundll32 and pnputil commands. Narrow strings become
 * UTF-16 copies held in locals, because the spooler's records carry only pointers to them;
 * enumerations come back as one block of bytes that is read in place. A driver record names its
 * monitor and a printer record names its driver, so installing goes monitor, driver, printer, and
 * removal runs the other way. The spooler operations save the last error before they log, then
 * turn the one error that means "nothing to do" into success. Commands share one stored exit code,
 * which the latest command overwrites.
 */
#include "setup_prt.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "os_code.h"
#include "platform/ascii.h"
#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/file_share.h"
#include "platform/launcher.h"
#include "platform/move_file.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "qelpreg_log.h"
#include "setup_inf.h"

namespace qelpreg {
namespace {

using platform::AnsiToWide;
using platform::WideToAnsi;

// A wide copy of an ANSI text that lives as long as the holder, for the spooler's records.
struct WideText {
  // Inside the initialiser `text` means the parameter, so the argument is converted and the result
  // lands in the member of the same name.
  explicit WideText(const std::string& text) : text(AnsiToWide(text)) {}
  // Points into the member's own buffer, so the holder must stay in scope until the spooler call
  // that uses the record has returned.
  LPWSTR get() { return text.data(); }
  // An empty text becomes null, which a record reads as "not given" rather than as a name of
  // length zero.
  LPWSTR orNull() { return text.empty() ? nullptr : text.data(); }
  std::u16string text;
};

// String fields in spooler records may be null; reading them as empty lets callers compare names
// without a check of their own.
std::string Narrow(LPCWSTR text) { return text ? WideToAnsi(text) : std::string(); }

// A level's records from a size query and a second call; empty with `size` 0 or a failure.
template <typename Call>
std::vector<BYTE> Enumerate(Call call, DWORD& count, BOOL& sizeResult) {
  // The first call passes no buffer and normally fails while reporting the bytes needed. Its
  // result goes out through `sizeResult`, since success with 0 bytes means an empty list and
  // failure with 0 bytes means the query itself went wrong.
  DWORD needed = 0;
  count = 0;
  sizeResult = call(nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  // The list can grow between the two calls: a buffer of 600 bytes is too small if 900 are needed
  // by now. The count is then cleared so that no caller walks records that were not delivered.
  if (!call(buffer.data(), needed, &needed, &count)) {
    count = 0;
    return {};
  }
  // The records at the front point to strings further back in the same block, so the vector has to
  // outlive every use of them.
  return buffer;
}

// Logs "<method> pszName is NULL ret=0" and answers false for a missing name, else logs
// "<method> pszName=<name>".
bool NameGiven(const char* method, const std::string& name) {
  if (name.empty()) {
    LogLine("CSetupPrt::%s pszName is NULL ret=%d", method, 0);
    return false;
  }
  LogLine("CSetupPrt::%s pszName=%s", method, name.c_str());
  return true;
}

// The error_code overload keeps a missing or unreadable path from throwing; such a path, like a
// folder, simply gives false.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string CSetupPrt::GetEnvironment() const {
  // 9x is tested first, so bit 0x800 counts only for NT codes: 0xA10 contains it and gives
  // "Windows x64", 0x210 does not and gives "Windows NT x86". The spooler looks drivers and
  // monitors up by this exact text, so installing and removing must both take it from here.
  const char* environment = Is9x(osCode_) ? "Windows 4.0" : (osCode_ & 0x800) ? "Windows x64" : "Windows NT x86";
  LogLine("CSetupPrt::GetEnvironment ret=%s", environment);
  return environment;
}

DWORD CSetupPrt::GetVersionNumber() const {
  // Becomes cVersion in the driver record. On NT, 2 stands for the kernel-mode drivers of NT 4 and
  // 3 for the user-mode drivers since Windows 2000.
  const DWORD version = Is9x(osCode_) ? 1024 : IsNt4(osCode_) ? 2 : 3;
  LogLine("CSetupPrt::GetVersionNumber ret=%d", static_cast<int>(version));
  return version;
}

std::string CSetupPrt::GetDriverPath(const std::string& file) const {
  WCHAR folder[260] = {};
  DWORD needed = 0;
  // The null environment asks for the folder of the running system, not for the one GetEnvironment
  // names. The size is given in bytes: 260 characters of two bytes are 520.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed)) {
    LogLine("CSetupPrt::GetDriverPath GetPrinterDriverDirectory err");
    return {};
  }
  // The platform's folders end without a separator; its separator is '/'.
  std::string path = Narrow(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += file;
  LogLine("CSetupPrt::GetDriverPath pszDrvPath=%s", path.c_str());
  return path;
}

bool CSetupPrt::InstallLanguageMonitor(const std::string& name, const std::string& dllName) {
  if (name.empty() || dllName.empty()) {
    LogLine("CSetupPrt::InstallLanguageMonitor !pszName or !pszDLLName ret=%d", 0);
    return false;
  }
  LogLine("CSetupPrt::InstallLanguageMonitor pszName=%s, pszDLLName=%s", name.c_str(), dllName.c_str());
  // Three named holders keep the texts alive across AddMonitorW. The DLL goes in as the bare name
  // the caller gave, without a folder.
  WideText wideName(name), environment(GetEnvironment()), dll(dllName);
  MONITOR_INFO_2W info{wideName.get(), environment.get(), dll.get()};
  BOOL ok = AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  // Read before LogLine, because any later call may replace the last error.
  const DWORD error = ok ? 0 : platform::GetLastError();
  // Only the result changes; `error` keeps its value, so a repeated install logs ret=1 together
  // with a non-zero errcode.
  if (!ok && error == ERROR_PRINT_MONITOR_ALREADY_INSTALLED) ok = TRUE;
  LogLine("CSetupPrt::InstallLanguageMonitor ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

bool CSetupPrt::InstallPrinterDriver(const CParseInf* parseInf) {
  if (!parseInf) {
    LogLine("CSetupPrt::InstallPrinterDriver pParseInf is NULL ret=%d", 0);
    return false;
  }
  LogLine("CSetupPrt::InstallPrinterDriver pParseInf=0x%x",
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parseInf)));
  std::string dependent;
  // A list that could not be read is dropped whole, and the driver is still registered, just
  // without dependent files.
  if (!parseInf->GetDependentFiles(dependent)) dependent.clear();
  // On 9x the driver file also serves as the configuration file, so an INF with qeldrv.dll and
  // qelui.dll registers qeldrv.dll in both fields.
  const std::string configFile = Is9x(osCode_) ? parseInf->GetDriverFile() : parseInf->GetConfigFile();
  // These locals own the text behind the record filled below and must live until AddPrinterDriverW
  // returns. The four file names get the driver folder put in front; the monitor is passed by its
  // name alone.
  WideText name(parseInf->GetDriverName()), environment(GetEnvironment()),
      driverPath(GetDriverPath(parseInf->GetDriverFile())), dataFile(GetDriverPath(parseInf->GetDataFile())),
      config(GetDriverPath(configFile)), help(GetDriverPath(parseInf->GetHelpFile())),
      monitor(parseInf->GetLanguageMonitorName()), dataType(parseInf->GetDefaultDataType());
  // The list keeps its NULs: one empty name ends it.
  std::u16string dependentWide = AnsiToWide(dependent);
  // With no dependent files this NUL and the string's own terminator form a valid empty list, so
  // the pointer below never has to be null.
  dependentWide.push_back(u'\0');
  DRIVER_INFO_3W info{};
  info.cVersion = GetVersionNumber();
  info.pName = name.get();
  info.pEnvironment = environment.get();
  info.pDriverPath = driverPath.get();
  info.pDataFile = dataFile.get();
  info.pConfigFile = config.get();
  info.pHelpFile = help.get();
  info.pDependentFiles = dependentWide.data();
  // A driver without a language monitor or a default data type must pass null here; an empty
  // string would be taken as a name.
  info.pMonitorName = monitor.orNull();
  info.pDefaultDataType = dataType.orNull();
  BOOL ok = AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
  const DWORD error = ok ? 0 : platform::GetLastError();
  if (!ok && error == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) ok = TRUE;
  LogLine("CSetupPrt::InstallPrinterDriver ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

bool CSetupPrt::InstallPrinter(const CParseInf* parseInf, const std::string& portName, const std::string& printerName) {
  if (!parseInf) {
    LogLine("CSetupPrt::InstallPrinter pParseInf is NULL ret=%d", 0);
    return false;
  }
  const std::string driverName = parseInf->GetDriverName();
  // Missing names get defaults: the printer is called after its driver, and the port becomes
  // "FILE:", which prints to a file. The one empty text is shared by the share name, comment and
  // location below.
  WideText printer(printerName.empty() ? driverName : printerName), empty(""),
      port(portName.empty() ? "FILE:" : portName), driver(driverName), processor("WinPrint"),
      dataType(parseInf->GetDefaultDataType());
  // Value initialisation leaves the fields not set below, such as the device mode and the security
  // descriptor, null or zero, so the spooler uses its defaults.
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.get();
  info.pShareName = empty.get();
  info.pComment = empty.get();
  info.pLocation = empty.get();
  info.pPortName = port.get();
  info.pDriverName = driver.get();
  info.pPrintProcessor = processor.get();
  info.pDatatype = dataType.orNull();
  // A local queue that prefers jobs already spooled in full over those still being written.
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  // Two-way communication needs a language monitor to carry the printer's answers, so the flag
  // depends on the INF naming one; NT 4 goes without it.
  if (!IsNt4(osCode_) && !parseInf->GetLanguageMonitorName().empty()) info.Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  info.Priority = 1;
  // AddPrinterW answers with an open handle instead of a BOOL. Only its existence matters here, so
  // it is closed at once to avoid a leak.
  const HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  BOOL ok = handle != nullptr;
  const DWORD error = ok ? 0 : platform::GetLastError();
  if (handle) ClosePrinter(handle);
  if (!ok && error == ERROR_PRINTER_ALREADY_EXISTS) ok = TRUE;
  LogLine("CSetupPrt::InstallPrinter ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

std::vector<std::string> CSetupPrt::InstallArguments(const std::string& printerName, const std::string& infPath,
                                                     const std::string& portName, const std::string& driverName) {
  // Each value is its own element, so a printer called "Front Desk" stays one argument without
  // quoting here. /if installs a printer from an INF, and /z keeps it from being shared
  // automatically.
  return {"printui.dll,PrintUIEntry", "/z", "/if", "/b", printerName, "/f", infPath, "/r", portName, "/m", driverName};
}

std::vector<std::string> CSetupPrt::UpdateArguments(const std::string& infPath, const std::string& driverName) {
  // /ia installs only the driver from the INF, which is why no printer or port is passed.
  return {"printui.dll,PrintUIEntry", "/ia", "/f", infPath, "/m", driverName};
}

std::vector<std::string> CSetupPrt::DriverStoreArguments(const std::string& storedInfName) {
  // pnputil expects the name the package has in the store, such as oem12.inf, not the path of the
  // original INF; -f removes it even while a device uses it.
  return {"-f", "-d", storedInfName};
}

// The return value covers only the start. A program that starts and ends with code 1 gives true
// here and 1 from LastCommandExitCode, so callers that care about the outcome must ask for both.
bool CSetupPrt::RunCommand(const char* where, const char* program, const std::vector<std::string>& arguments) {
  LogLine("CSetupPrt::%s Command=%s", where, platform::JoinArguments(arguments).c_str());
  platform::Process process = platform::StartProgram(program, arguments);
  const bool started = static_cast<bool>(process);
  const DWORD error = started ? 0 : platform::GetLastError();
  // Reset before waiting, so a command that fails to start or whose code cannot be read does not
  // leave the code of an earlier command behind.
  lastExitCode_ = -1;
  if (started && process.Wait()) lastExitCode_ = process.ExitCode().value_or(-1);
  LogLine("CSetupPrt::%s ret=%d, errcode=%d", where, started ? 1 : 0, static_cast<int>(error));
  return started;
}

bool CSetupPrt::CommandInstall(const CParseInf* parseInf, const std::string& portName, const std::string& printerName) {
  if (!parseInf) {
    LogLine("CSetupPrt::CommandInstall pParseInf is NULL ret=%d", 0);
    return false;
  }
  return RunCommand("CommandInstall", "RUNDLL32",
                    InstallArguments(printerName, parseInf->InfPath(), portName, parseInf->GetDriverName()));
}

bool CSetupPrt::CommandUpdate(const CParseInf* parseInf) {
  if (!parseInf) {
    LogLine("CSetupPrt::CommandUpdate pParseInf is NULL ret=%d", 0);
    return false;
  }
  std::string helpPath;
  // The result is not needed: when no help file is found the path stays empty, FileExists says no,
  // and the check below is passed over.
  GetHelpPath(parseInf->GetDriverName(), helpPath);
  // A help file held by a viewer (or anything else) or not writable cannot be replaced.
  if (FileExists(helpPath) && (platform::InUseElsewhere(helpPath) || ::access(helpPath.c_str(), W_OK) != 0)) {
    LogLine("CSetupPrt::CommandUpdate CheckExistentFile bWriteAccess=%d", 0);
    return false;
  }
  // Comes after the help file check, so a refused update leaves the old package in the store. Its
  // result is ignored because systems before NT 6 and packages not found also answer false, and
  // the update should go on regardless. The command that follows overwrites pnputil's exit code.
  DeleteDriverStore(parseInf->InfPath());
  return RunCommand("CommandUpdate", "RUNDLL32", UpdateArguments(parseInf->InfPath(), parseInf->GetDriverName()));
}

bool CSetupPrt::DeleteDriverStore(const std::string& infPath) {
  if (infPath.empty()) {
    LogLine("CSetupPrt::DeleteDriverStore pszInfPath is NULL ret=%d", 0);
    return false;
  }
  if (!IsNt6(osCode_)) {
    LogLine("CSetupPrt::DeleteDriverStore not supported OS ret=%d", 0);
    return false;
  }
  // No parser is needed, since the check above leaves only NT 6 systems and the manufacturer name
  // serves the 9x path alone.
  CSetupInf setupInf(osCode_, nullptr);
  const std::string stored = setupInf.GetSystemInfPath(infPath);
  if (stored.empty()) {
    LogLine("CSetupPrt::DeleteDriverStore not found OEM inf ret=%d", 0);
    return false;
  }
  // Both separators are accepted: "C:\Windows\INF\oem12.inf" and "/inf/oem12.inf" each give
  // "oem12.inf", and a name without a folder is used whole.
  const std::size_t slash = stored.find_last_of("\\/");
  return RunCommand("DeleteDriverStore", "pnputil",
                    DriverStoreArguments(slash == std::string::npos ? stored : stored.substr(slash + 1)));
}

bool CSetupPrt::UninstallPrinter(const std::string& driverName) {
  if (!NameGiven("UninstallPrinter", driverName)) return false;
  DWORD count = 0;
  BOOL sizeResult = FALSE;
  // Level 2 is requested because its records carry the driver name, which the loop needs for
  // choosing printers.
  const std::vector<BYTE> buffer = Enumerate(
      [](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, returned);
      },
      count, sizeResult);
  if (buffer.empty()) {
    LogLine("CSetupPrt::UninstallPrinter EnumPrinters Error ret=%d, errorcode=%d", sizeResult,
            static_cast<int>(platform::GetLastError()));
    // With no local printers the size query succeeds and needs no bytes, so there is nothing to
    // delete and the answer is true; a failed query gives false.
    return sizeResult;
  }
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  BOOL ok = TRUE;
  DWORD error = 0;
  // Several printers may use the same driver, so the loop goes on after a successful deletion and
  // stops at the first one that fails.
  for (DWORD i = 0; i < count && ok; ++i) {
    if (Narrow(printers[i].pDriverName) != driverName) continue;
    // Deleting a printer needs administrative access to it, which the default access of
    // OpenPrinterW does not include.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printers[i].pPrinterName, &printer, &defaults)) continue;
    ok = DeletePrinter(printer);
    // Taken before ClosePrinter, which could replace the last error.
    error = ok ? 0 : platform::GetLastError();
    ClosePrinter(printer);
    LogLine("CSetupPrt::UninstallPrinter DeletePrinter pPrinterName=%s, ret=%d, errcode=%d",
            Narrow(printers[i].pPrinterName).c_str(), ok, static_cast<int>(error));
  }
  LogLine("CSetupPrt::UninstallPrinter ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

bool CSetupPrt::UninstallPrinterDriver(const std::string& driverName) {
  if (!NameGiven("UninstallPrinterDriver", driverName)) return false;
  WideText environment(GetEnvironment()), name(driverName);
  // Removes the driver's registration but not its files; UninstallPrinterDriverEx deals with those
  // too. The environment must match the one used at installation.
  BOOL ok = DeletePrinterDriverW(nullptr, environment.get(), name.get());
  const DWORD error = ok ? 0 : platform::GetLastError();
  if (!ok && error == ERROR_UNKNOWN_PRINTER_DRIVER) ok = TRUE;
  LogLine("CSetupPrt::UninstallPrinterDriver ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

bool CSetupPrt::UninstallPrinterDriverEx(const std::string& driverName) {
  if (!NameGiven("UninstallPrinterDriverEx", driverName)) return false;
  std::string helpPath;
  // Has to run before the deletion, because the path is read from the driver's own record, which
  // is gone afterwards.
  GetHelpPath(driverName, helpPath);
  // The spooler here always has the extended deletion.
  LogLine("CSetupPrt::UninstallPrinterDriverEx DeletePrinterDriverEx() ");
  WideText environment(GetEnvironment()), name(driverName);
  // Files still used by another driver stay in place with this flag, so the help file may survive
  // a successful deletion.
  BOOL ok = DeletePrinterDriverExW(nullptr, environment.get(), name.get(), DPD_DELETE_UNUSED_FILES, 0);
  const DWORD error = ok ? 0 : platform::GetLastError();
  if (ok) {
    LogLine("CSetupPrt::UninstallPrinterDriverEx CheckExistentFile");
    // The path is empty when the driver had no help file, and the clean-up is then skipped.
    // Nothing in this block changes the method's result; failures are only logged.
    if (FileExists(helpPath)) {
      // Left behind (held open by a viewer, or named by another driver): writable again, and
      // deleted at the next start of the system.
      std::error_code ec;
      std::filesystem::permissions(helpPath, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   ec);
      LogLine("CSetupPrt::UninstallPrinterDriverEx SetFileAttributes ret=%d, errcode=%d", ec ? 0 : 1,
              ec ? static_cast<int>(platform::ErrorFromErrno(ec.value())) : 0);
      const std::u16string wideHelp = AnsiToWide(helpPath);
      // A null target together with the delay flag means deletion, not renaming.
      const BOOL moved = MoveFileExW(wideHelp.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      LogLine("CSetupPrt::UninstallPrinterDriverEx MoveFileEx ret=%d, errcode=%d", moved,
              moved ? 0 : static_cast<int>(platform::GetLastError()));
    }
  } else if (error == ERROR_UNKNOWN_PRINTER_DRIVER) {
    ok = TRUE;
  }
  LogLine("CSetupPrt::UninstallPrinterDriverEx ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

bool CSetupPrt::UninstallLanguageMonitor(const std::string& name, const std::string& dllName) {
  if (name.empty()) {
    LogLine("CSetupPrt::UninstallLanguageMonitor pszName is NULL  ret=%d", 0);
    return false;
  }
  LogLine("CSetupPrt::UninstallLanguageMonitor pszName =%s", name.c_str());
  WideText environment(GetEnvironment()), wideName(name);
  // The monitor goes first and its DLL is touched only after that succeeded, since the spooler may
  // have the DLL loaded while the monitor is registered.
  BOOL ok = DeleteMonitorW(nullptr, environment.get(), wideName.get());
  const DWORD error = ok ? 0 : platform::GetLastError();
  if (!ok && error == ERROR_UNKNOWN_PRINT_MONITOR) ok = TRUE;
  if (dllName.empty()) {
    LogLine("CSetupPrt::UninstallLanguageMonitor pszDLLName is NULL  ret=%d", ok);
  } else if (ok) {
    // The name comes from the INF: only a plain file name in the system folder is deleted.
    const bool plain = dllName.find_first_of("\\/") == std::string::npos && dllName != "." && dllName != "..";
    // Joining with an absolute name would replace the system folder altogether, so this path is
    // meaningful only when `plain` is true.
    const std::string path = (platform::KnownFolder(platform::Folder::System) / dllName).string();
    LogLine("CSetupPrt::UninstallLanguageMonitor File Delete pszDLLName =%s", path.c_str());
    std::error_code ec;
    // The short circuit keeps remove from being called for a name that is not plain: "qellm.dll"
    // is deleted, "..\x.dll" is only logged.
    const bool deleted = plain && std::filesystem::remove(path, ec);
    LogLine("CSetupPrt::UninstallLanguageMonitor File Delete ret=%d, errcode=%d", deleted ? 1 : 0,
            deleted ? 0 : static_cast<int>(plain ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_NAME));
  }
  LogLine("CSetupPrt::UninstallLanguageMonitor ret=%d, errcode=%d", ok, static_cast<int>(error));
  return ok;
}

// Looks first at the help field of the driver's record, then for a .chm among its dependent files.
// True means the drivers could be listed, not that a help file was found, so callers must test
// `helpPath` for empty.
bool CSetupPrt::GetHelpPath(const std::string& driverName, std::string& helpPath) {
  helpPath.clear();
  if (!NameGiven("GetHelpPath", driverName)) return false;
  WideText environment(GetEnvironment());
  DWORD count = 0;
  BOOL sizeResult = FALSE;
  const std::vector<BYTE> buffer = Enumerate(
      [&](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPrinterDriversW(nullptr, environment.get(), 3, data, size, needed, returned);
      },
      count, sizeResult);
  if (buffer.empty()) {
    LogLine("CSetupPrt::GetHelpPath EnumPrinterDrivers Error ret=%d, errorcode=%d", sizeResult,
            static_cast<int>(platform::GetLastError()));
    return sizeResult;
  }
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  for (DWORD i = 0; i < count && helpPath.empty(); ++i) {
    LogLine("CSetupPrt::GetHelpPath pName=%s", Narrow(drivers[i].pName).c_str());
    if (Narrow(drivers[i].pName) != driverName) continue;
    helpPath = Narrow(drivers[i].pHelpFile);
    if (!helpPath.empty()) break;
    if (!drivers[i].pDependentFiles) {
      LogLine("CSetupPrt::GetHelpPathFromDependentFiles pszpDependentFiles is NULL ret=%d", 0);
      continue;
    }
    // The list is a run of NUL-terminated names closed by an empty one. For "a.dll\0a.chm\0\0" the
    // first step is 5 + 1 characters and lands on "a.chm"; another 6 reach the empty name and end
    // the loop.
    for (LPCWSTR work = drivers[i].pDependentFiles; *work; work += std::char_traits<char16_t>::length(work) + 1) {
      const std::string file = Narrow(work);
      LogLine("CSetupPrt::GetHelpPathFromDependentFiles pWork=%s", file.c_str());
      // The length test comes first because size() - 4 would wrap around for a shorter name. Case
      // is ignored, so "QEL.CHM" counts as well.
      if (file.size() >= 4 && platform::AsciiEqualsNoCase(file.substr(file.size() - 4), ".chm")) {
        helpPath = file;
        break;
      }
    }
    LogLine("CSetupPrt::GetHelpPathFromDependentFiles strHelpPath=%s", helpPath.c_str());
  }
  LogLine("CSetupPrt::GetHelpPath strHelpPath=%s", helpPath.c_str());
  return true;
}

bool PrinterDriverInstalled(const std::string& driverName, const std::string& environment) {
  std::u16string wideEnvironment = AnsiToWide(environment);
  DWORD count = 0;
  BOOL sizeResult = FALSE;
  const std::vector<BYTE> buffer = Enumerate(
      [&](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPrinterDriversW(nullptr, wideEnvironment.data(), 3, data, size, needed, returned);
      },
      count, sizeResult);
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  // Enumerate clears the count when its second call fails, so the loop does not read from an empty
  // buffer.
  for (DWORD i = 0; i < count; ++i)
    if (Narrow(drivers[i].pName) == driverName) return true;
  return false;
}

bool PrinterOnPort(const std::string& printerName, const std::string& portName, const std::string& driverName) {
  std::u16string name = AnsiToWide(printerName);
  HANDLE printer = nullptr;
  // Null defaults ask for the default access, which is enough for reading the printer's settings.
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return false;
  DWORD needed = 0;
  // This call is expected to fail for lack of a buffer; only the size it leaves in `needed`
  // matters, and 0 there skips the second call.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  bool found = false;
  if (needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // Both must match, so a printer of the right name that kept another port or driver from before
    // does not count as installed.
    found = Narrow(info->pPortName) == portName && Narrow(info->pDriverName) == driverName;
  }
  ClosePrinter(printer);
  return found;
}

}  // namespace qelpreg
