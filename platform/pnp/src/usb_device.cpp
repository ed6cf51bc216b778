/*
 * Plugs a USB device in and out by matching its printer and imaging identifiers against the INFs
 * in the store and keeping one registered device instance for each. Plugging in first looks for
 * instances that exist already, then finds a model for each identifier given, and only then
 * installs the printer and registers the instances. Unplugging finds those instances again through
 * the MatchingDeviceId they hold in the registry, so the two calls share no state in memory.
 */
#include "platform/usb_device.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ascii.h"
#include "platform/device_class.h"
#include "platform/error.h"
#include "platform/inf_file.h"
#include "platform/inf_store.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sti.h"
#include "platform/text.h"
#include "printui_install.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kMaxInstanceName = 256;

struct StoredModel {
  fs::path inf;
  std::string model;
};

// The stored INFs, lowest number first.
std::vector<fs::path> StoredInfs() {
  // Sorting on the number instead of the name puts oem2.inf before oem10.inf, which a sort by text
  // would turn round.
  std::vector<std::pair<unsigned long, fs::path>> numbered;
  std::error_code error;
  // The error_code overloads keep a folder that cannot be read from throwing; the loop ends and
  // the list holds what was found so far.
  for (fs::directory_iterator it(InfStoreFolder(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The 7 is the three characters before the number plus the four of the extension: oem12.inf
    // has 9 characters, so two digits are read from position 3. The limit of 20 leaves at most 13
    // digits, few enough for std::stoul where unsigned long has 64 bits.
    if (IsStoredInfName(name) && name.size() <= 20)
      numbered.emplace_back(std::stoul(name.substr(3, name.size() - 7)), it->path());
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<fs::path> paths;
  for (auto& entry : numbered) paths.push_back(std::move(entry.second));
  return paths;
}

// The model of the first stored INF of `setupClass` whose models name `hardwareId`.
std::optional<StoredModel> FindStoredModel(std::u16string_view hardwareId, std::string_view setupClass) {
  const std::string id = WideToUtf8(hardwareId);
  const std::u16string environment = DriverEnvironment();
  for (const fs::path& path : StoredInfs()) {
    InfFile inf;
    // An INF that does not load is passed over like one of another class, so it does not stop the
    // search.
    if (!inf.Load(path) || !AsciiEqualsNoCase(inf.Value("Version", "Class"), setupClass)) continue;
    if (std::optional<std::string> model = FindInfModelForHardwareId(inf, id, environment))
      return StoredModel{path, std::move(*model)};
  }
  return std::nullopt;
}

// Plug and play keeps the identifier it matched in lower case.
std::u16string MatchingId(std::u16string_view hardwareId) { return Utf8ToWide(AsciiToLower(WideToUtf8(hardwareId))); }

// The internal names of the instances of `deviceClass` made for `hardwareId`.
std::vector<std::u16string> InstancesOf(std::u16string_view deviceClass, std::u16string_view hardwareId) {
  std::vector<std::u16string> found;
  RegistryKey classKey;
  // An empty identifier has no instances, which lets callers ask for both functions of a device
  // that has only one. A class key that does not open counts as an empty class.
  if (hardwareId.empty() || classKey.Open(HKEY_LOCAL_MACHINE, std::u16string(kDeviceClassKey) + u'\\' +
                                                                  std::u16string(deviceClass)) != ERROR_SUCCESS)
    return found;
  const std::u16string wanted = MatchingId(hardwareId);
  for (DWORD index = 0;; ++index) {
    char16_t name[kMaxInstanceName + 1] = {};
    // Set again on each round, because the call replaces the buffer's size with the length of the
    // name it returned.
    DWORD length = kMaxInstanceName + 1;
    const LONG status = RegEnumKeyExW(classKey.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is skipped and the enumeration goes on with the next index.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    const std::u16string instanceName(name, length);
    RegistryKey instance;
    std::u16string matching;
    if (instance.Open(classKey.Get(), instanceName) == ERROR_SUCCESS &&
        instance.ReadString(u"MatchingDeviceId", matching) == ERROR_SUCCESS && MatchingId(matching) == wanted)
      found.push_back(std::u16string(deviceClass) + u'\\' + instanceName);
  }
  return found;
}

bool PrinterExists(const std::u16string& name) {
  HANDLE printer = nullptr;
  // Any failure to open counts as a missing printer, whatever its cause.
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

// The local port "USB001", added through the local port monitor when missing.
DWORD AddUsbPort() {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  if (!OpenPrinterW(u",XcvMonitor Local Port", &xcv, &defaults)) return GetLastError();
  const std::u16string port(kUsbPrinterPort);
  DWORD needed = 0, status = 0;
  // The size is in bytes and includes the terminating null: "USB001" makes (6 + 1) * 2 = 14. The
  // monitor gives its own result in `status`; the last error is read only when the call failed
  // without setting it, and before ClosePrinter can change it.
  if (!XcvDataW(xcv, u"AddPort", reinterpret_cast<const BYTE*>(port.c_str()),
                static_cast<DWORD>((port.size() + 1) * sizeof(char16_t)), nullptr, 0, &needed, &status) &&
      status == 0)
    status = GetLastError();
  ClosePrinter(xcv);
  return status == ERROR_ALREADY_EXISTS ? 0 : status;
}

// The model's driver and its printer, from the package the INF was stored from (where its files
// are); a printer of that name from an earlier plug-in is kept as it is.
DWORD InstallPrinter(const StoredModel& found, std::u16string& printerName) {
  // Set before the check for an existing printer, so the caller learns the name in that case too.
  printerName = Utf8ToWide(found.model);
  if (PrinterExists(printerName)) return 0;
  if (const DWORD error = AddUsbPort()) return error;
  const fs::path source = StoredInfSource(found.inf);
  PrintUiInstallRequest request;
  request.addPrinter = true;
  request.printer = found.model;
  request.port = WideToUtf8(kUsbPrinterPort);
  request.model = found.model;
  request.inf = source.empty() ? found.inf : source;
  return static_cast<DWORD>(InstallFromInf(request));
}

}  // namespace

DWORD PlugInUsbDevice(const UsbDevice& device, PluggedUsbDevice& plugged) {
  // Cleared first and filled only at the very end, so a caller sees empty names after any failure.
  plugged = {};
  if (device.printerId.empty() && device.imagingId.empty()) return ERROR_INVALID_PARAMETER;
  // One registered function is enough to refuse the whole device, even when the other was
  // unplugged on its own.
  if (!InstancesOf(kPrinterDeviceClass, device.printerId).empty() ||
      !InstancesOf(kImageDeviceClass, device.imagingId).empty())
    return ERROR_ALREADY_EXISTS;
  std::optional<StoredModel> printer, imaging;
  // Both lookups come before any installation, so an unknown imaging identifier does not leave a
  // printer behind.
  if (!device.printerId.empty() && !(printer = FindStoredModel(device.printerId, "Printer"))) return ERROR_NOT_FOUND;
  if (!device.imagingId.empty() && !(imaging = FindStoredModel(device.imagingId, "Image"))) return ERROR_NOT_FOUND;

  PluggedUsbDevice made;
  if (printer) {
    if (const DWORD error = InstallPrinter(*printer, made.printerName)) return error;
    made.printerInstance = RegisterPrinterDevice(Utf8ToWide(printer->model), MatchingId(device.printerId));
    if (made.printerInstance.empty()) return GetLastError();
  }
  if (imaging) {
    made.imagingInstance =
        RegisterStillImageDevice(Utf8ToWide(imaging->model), MatchingId(device.imagingId), device.channelPath);
    if (made.imagingInstance.empty()) {
      // Read before the removal below, which may set a last error of its own. Only the printer's
      // instance is taken back; the printer and its port stay, as they do after an unplug.
      const DWORD error = GetLastError();
      if (!made.printerInstance.empty()) RemoveDeviceClassInstance(made.printerInstance);
      return error;
    }
  }
  plugged = std::move(made);
  return 0;
}

DWORD UnplugUsbDevice(const UsbDevice& device) {
  std::vector<std::u16string> instances = InstancesOf(kPrinterDeviceClass, device.printerId);
  for (std::u16string& name : InstancesOf(kImageDeviceClass, device.imagingId)) instances.push_back(std::move(name));
  if (instances.empty()) return ERROR_DEVICE_NOT_CONNECTED;
  // Stops at the first instance that cannot be removed, printer instances being tried before
  // imaging ones.
  for (const std::u16string& name : instances)
    if (const LONG status = RemoveDeviceClassInstance(name)) return static_cast<DWORD>(status);
  return 0;
}

}  // namespace platform
