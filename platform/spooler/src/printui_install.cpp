/*
 * Installs a printer driver described by an INF and, on request, a printer that uses it. The
 * command line becomes a PrintUiInstallRequest, which names the model to look up in the INF. The
 * steps then run in a fixed order, each only while no error has come up: store the INF, copy the
 * files, register the monitor, then the driver, apply the registry sections, and last add the
 * printer, which refers to the driver by name. Errors travel as Windows error numbers, with 0 for
 * success. A failure leaves the work of earlier steps in place.
 */
#include "printui_install.h"

#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/inf_file.h"
#include "platform/inf_store.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_drivers.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// nullopt for a command line printui does not take.
std::optional<PrintUiInstallRequest> ParseRequest(const std::vector<std::string>& arguments) {
  PrintUiInstallRequest request;
  std::string inf;
  bool install = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string word = AsciiToLower(arguments[i]);
    // Picks where the next word goes; null means that this word takes no value.
    std::string* value = word == "/b"   ? &request.printer
                         : word == "/f" ? &inf
                         : word == "/r" ? &request.port
                         : word == "/m" ? &request.model
                                        : nullptr;
    if (value) {
      // The value is taken as it stands, even when it looks like a switch: "/b /f" names the
      // printer "/f". A repeated switch replaces the earlier value.
      if (i + 1 >= arguments.size()) return std::nullopt;
      *value = arguments[++i];
    } else if (word == "/if" || word == "/ia") {
      // One action to a command line: a second /if or /ia is refused, even when it repeats the
      // first.
      if (install) return std::nullopt;
      install = true;
      request.addPrinter = word == "/if";
    } else if (word != "/z" && word != "/u") {
      // /z and /u pass the test above without effect; any other word refuses the whole line.
      return std::nullopt;
    }
  }
  if (!install || inf.empty() || request.model.empty()) return std::nullopt;
  if (request.addPrinter && (request.printer.empty() || request.port.empty())) return std::nullopt;
  request.inf = inf;
  return request;
}

std::u16string DriverFolder(const std::u16string& environment) {
  char16_t folder[1024] = {};
  DWORD needed = 0;
  // The size is in bytes, not characters: the 1024 units are passed as 2048.
  GetPrinterDriverDirectoryW(nullptr, environment.c_str(), 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed);
  return folder;
}

// A driver file goes in whole beside the old one and is renamed over it: a process that has the
// old module loaded keeps its mapping, where rewriting the file in place would change the pages
// under it (a module that stays loaded to the end then crashes at exit).
std::error_code CopyDriverFile(const fs::path& source, const fs::path& target) {
  std::string bytes;
  if (const std::error_code ec = ReadWholeFile(source, bytes)) return ec;
  std::error_code ec;
  // The new file replaces the target, so it takes its permission bits from the source and not from
  // the file it displaces.
  const auto mode = static_cast<unsigned>(fs::status(source, ec).permissions() & fs::perms::all);
  if (ec) return ec;
  return WriteFileAtomically(target, bytes, {.mode = mode});
}

// Copies the model's files from the INF's folder; a file name with a folder part is refused.
DWORD CopyModelFiles(const InfPrinterModel& model, const fs::path& source, const fs::path& target) {
  for (const std::string& file : model.files) {
    // A name such as "../x" would lead out of both folders when joined below. Files copied before
    // the refused one stay.
    if (file.find_first_of("/\\") != std::string::npos || file == "." || file == "..") return ERROR_INVALID_NAME;
    if (const std::error_code ec = CopyDriverFile(source / file, target / file))
      return ErrorFromErrno(ec.value(), ERROR_FILE_NOT_FOUND);
  }
  return 0;
}

// The record only borrows writable pointers, so the parameter and the locals here own the text and
// must live until AddPrinterDriverExW returns.
DWORD AddDriver(const InfPrinterModel& model, std::u16string environment) {
  std::u16string name = Utf8ToWide(model.driverName), driver = Utf8ToWide(model.driverFile),
                 data = Utf8ToWide(model.dataFile), config = Utf8ToWide(model.configFile),
                 help = Utf8ToWide(model.helpFile), monitor = Utf8ToWide(model.monitorName),
                 dataType = Utf8ToWide(model.defaultDataType);
  std::u16string dependent;
  // Each name brings its own NUL, so a.dll and b.dll become "a.dll\0b.dll\0"; the NUL pushed
  // afterwards is the empty name that ends the list.
  for (const std::string& file : model.files) dependent += Utf8ToWide(file) + u'\0';
  dependent.push_back(u'\0');
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  // The optional names go in as null when the model has none, rather than as pointers to empty
  // strings.
  info.pHelpFile = help.empty() ? nullptr : help.data();
  info.pDependentFiles = dependent.data();
  info.pMonitorName = monitor.empty() ? nullptr : monitor.data();
  info.pDefaultDataType = dataType.empty() ? nullptr : dataType.data();
  return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES) ? 0 : GetLastError();
}

DWORD AddMonitor(const InfPrinterModel& model, std::u16string environment) {
  // A model that lacks the monitor's name or its DLL has nothing to register, which counts as
  // success.
  if (model.monitorName.empty() || model.monitorDll.empty()) return 0;
  std::u16string name = Utf8ToWide(model.monitorName), dll = Utf8ToWide(model.monitorDll);
  MONITOR_INFO_2W info{name.data(), environment.data(), dll.data()};
  if (AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) return 0;
  const DWORD error = GetLastError();
  // A monitor that is already there counts as done, so installing the driver again still goes on
  // to AddDriver.
  return error == ERROR_PRINT_MONITOR_ALREADY_INSTALLED ? 0 : error;
}

DWORD AddPrinter(const PrintUiInstallRequest& request, const InfPrinterModel& model) {
  std::u16string printer = Utf8ToWide(request.printer), port = Utf8ToWide(request.port),
                 driver = Utf8ToWide(model.driverName), processor = u"WinPrint",
                 dataType = Utf8ToWide(model.defaultDataType.empty() ? "RAW" : model.defaultDataType);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = dataType.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  info.Priority = 1;
  const HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!handle) return GetLastError();
  // Only the handle is given up; the printer stays installed.
  ClosePrinter(handle);
  return 0;
}

}  // namespace

std::u16string DriverEnvironment() { return spooler::NativeEnvironment(); }

// Only tells whether the line asks for an installation; ParseRequest may still refuse it.
bool IsPrintUiInstall(const std::vector<std::string>& arguments) {
  for (const std::string& word : arguments)
    if (AsciiEqualsNoCase(word, "/if") || AsciiEqualsNoCase(word, "/ia")) return true;
  return false;
}

int RunPrintUiInstall(const std::vector<std::string>& arguments) {
  const std::optional<PrintUiInstallRequest> request = ParseRequest(arguments);
  if (!request) return static_cast<int>(ERROR_INVALID_PARAMETER);
  return InstallFromInf(*request);
}

int InstallFromInf(const PrintUiInstallRequest& request) {
  const fs::path& infPath = request.inf;
  InfFile inf;
  if (!inf.Load(infPath)) return static_cast<int>(ERROR_FILE_NOT_FOUND);
  // Drivers of the host's own environment, as the host's printers need.
  const std::u16string environment = DriverEnvironment();
  // Looked up before the first step that writes, so an unknown model ends here with nothing stored
  // or copied.
  const std::optional<InfPrinterModel> model = ReadInfPrinterModel(inf, request.model, environment);
  if (!model) return static_cast<int>(ERROR_UNKNOWN_PRINTER_DRIVER);
  fs::path stored;
  DWORD error = StoreOemInf(infPath, 0, stored);
  // The model's files are taken from beside the INF that the request names, not from beside its
  // stored copy.
  if (!error) error = CopyModelFiles(*model, infPath.parent_path(), WideToUtf8(DriverFolder(environment)));
  if (!error) error = AddMonitor(*model, environment);
  if (!error) error = AddDriver(*model, environment);
  // After a section fails, the loop runs on without applying the rest, and the first error is
  // kept.
  for (const std::string& section : model->addRegSections)
    if (!error) error = ApplyInfAddReg(inf, section);
  if (!error && request.addPrinter) error = AddPrinter(request, *model);
  return static_cast<int>(error);
}

}  // namespace platform
