/*
 * Holds the choices of one installation and keeps them within what the system and the selected
 * model allow. LoadDefaults works out the default folders and shortcut, and Reset copies them into
 * the current choices, so Reset needs LoadDefaults to have run. ApplySetting lays the
 * configuration's values over those, and Normalize belongs last, because it replaces values that
 * are out of range, empty or not offered. The selected device is looked up at each use, so another
 * selection calls for another Normalize.
 */
#include "rollout/install_choices.h"

#include <exception>

#include "platform/paths.h"
#include "platform/text.h"

namespace rollout {
namespace {

constexpr DWORD kWindows95 = 0x101;
constexpr DWORD kWindows98 = 0x104;
constexpr DWORD kWindowsNT4Workstation = 0x202;

// The option bits and the model's bits that allow them.
constexpr WORD kOptionInformationServer = 0x01;
constexpr WORD kOptionNetwork2 = 0x02;
constexpr WORD kOptionController1 = 0x04;
constexpr WORD kOptionController2 = 0x08;
constexpr WORD kOptionController4 = 0x10;

// The platform's program files folder; empty when the platform has none (a refused root).
std::u16string ProgramFilesFolder() {
  try {
    return platform::Utf8ToWide(platform::KnownFolder(platform::Folder::ProgramFiles).string());
  } catch (const std::exception&) {
    return {};
  }
}

// An index past the end answers an empty name, so callers can ask without knowing the count.
std::u16string At(const std::vector<std::u16string>& names, std::size_t index) {
  return index < names.size() ? names[index] : std::u16string();
}

}  // namespace

bool IsUsbUnsupportedOS(const OSCode& os) {
  // The 64-bit flag is masked off so that the comparison sees the bare system code.
  const DWORD code = os.code & ~kOSCode64Bit;
  return code == kWindows95 || code == kWindows98 || code == kWindowsNT4Workstation;
}

InstallChoices::InstallChoices(const DeviceSelection& devices, const CConfigFileHandler& config)
    : devices_(devices), config_(config) {}

// May be null; the callers then act as for a model that offers no information server, network or
// controller option.
const CConfigFileHandler::Device* InstallChoices::SelectedDevice() const {
  return config_.DeviceAt(devices_.GetSelectedIndex());
}

void InstallChoices::LoadDefaults() {
  defaultNetworkFolder_ = GetDefaultInstallFolder();
  defaultLocalFolder_ = GetDefaultInstallFolder();
  defaultProgramFolder_ = GetDefaultProgramFolder();
  const CConfigFileHandler::Device* device = SelectedDevice();
  // The default is only ever lowered here; for a model with an information server it keeps the
  // value it already had.
  if (device == nullptr || device->informationServer == 0) defaultPrinterShortcut = 0;
}

void InstallChoices::Reset() {
  deviceAddress.Set(192, 168, 1, 10);
  connection = 0;
  installationType = 0;
  printerShortcut = defaultPrinterShortcut;
  programFolder_ = defaultProgramFolder_;
  networkFolder_ = defaultNetworkFolder_;
  localFolder_ = defaultLocalFolder_;
  installedOptions = 0;
  httpPort = 80;
}

void InstallChoices::ApplySetting() {
  config_.GetIPAddress(deviceAddress);
  // In these settings -1 means that the configuration says nothing, so the present choice stays.
  // Range checks are left to Normalize.
  if (config_.Connect != -1) connection = config_.Connect;
  if (config_.Way != -1) installationType = config_.Way;
  if (config_.ShortcutToPrinter != -1) printerShortcut = config_.ShortcutToPrinter != 0 ? 1 : 0;
  if (config_.PortNumber != -1) httpPort = static_cast<WORD>(config_.PortNumber);
  if (config_.InstalledOption != -1) installedOptions = static_cast<WORD>(config_.InstalledOption);
}

void InstallChoices::Normalize() {
  OSCode os;
  GetOSCode(os);
  Normalize(os);
}

void InstallChoices::Normalize(const OSCode& os) {
  if (connection != 0 && connection != 1) connection = 0;
  // Whatever was chosen or configured, connection 1 is the one left on these systems.
  if (IsUsbUnsupportedOS(os)) connection = 1;
  if (installationType != 0 && installationType != 1) installationType = 0;
  // An empty folder counts as not chosen and goes back to the default that LoadDefaults stored.
  if (programFolder_.empty()) programFolder_ = defaultProgramFolder_;
  if (networkFolder_.empty()) networkFolder_ = defaultNetworkFolder_;
  if (localFolder_.empty()) localFolder_ = defaultLocalFolder_;
  if (httpPort == 0) httpPort = 1;
  const CConfigFileHandler::Device* device = SelectedDevice();
  if (device == nullptr || device->informationServer == 0) printerShortcut = 0;
  ApplyDeviceOptions();
}

// Bits are only cleared here, never set. With network 0x2, controller 0x5 and installedOptions
// 0x1F, the rules drop 0x01 and 0x08 and leave 0x16.
void InstallChoices::ApplyDeviceOptions() {
  const CConfigFileHandler::Device* device = SelectedDevice();
  const int informationServer = device != nullptr ? device->informationServer : 0;
  const WORD network = device != nullptr ? device->network : 0;
  const WORD controller = device != nullptr ? device->controller : 0;
  const struct {
    WORD option;
    bool offered;
  } rules[] = {
      {kOptionInformationServer, informationServer != 0 && (network & 0x1) != 0},
      {kOptionNetwork2, (network & 0x2) != 0},
      {kOptionController1, (controller & 0x1) != 0},
      {kOptionController2, (controller & 0x2) != 0},
      {kOptionController4, (controller & 0x4) != 0},
  };
  for (const auto& rule : rules)
    if (!rule.offered) installedOptions = static_cast<WORD>(installedOptions & ~rule.option);
}

std::u16string InstallChoices::GetDefaultInstallFolder() const {
  std::u16string folder = ProgramFilesFolder();
  // Without a program files folder the network default found so far is returned, so LoadDefaults
  // leaves that default unchanged.
  if (folder.empty()) return defaultNetworkFolder_;
  // An empty name is skipped together with its slash: folder P, vendor V and product R give P/V/R,
  // and without a vendor P/R.
  for (const std::u16string& word : {GetVendorName(config_), GetProductName(config_)})
    if (!word.empty()) folder += u"/" + word;
  return folder;
}

std::u16string InstallChoices::GetDefaultProgramFolder() const { return GetVendorName(config_); }

// Null leaves the folder as it is, while an empty string is stored and later replaced by
// Normalize.
void InstallChoices::SetProgramFolder(const char16_t* folder) {
  if (folder != nullptr) programFolder_ = folder;
}

void InstallChoices::SetNetworkInstallFolder(const char16_t* folder) {
  if (folder != nullptr) networkFolder_ = folder;
}

void InstallChoices::SetLocalInstallFolder(const char16_t* folder) {
  if (folder != nullptr) localFolder_ = folder;
}

std::u16string InstallChoices::GetNewPrinterName(std::size_t index) const { return At(newPrinterNames_, index); }

std::u16string InstallChoices::GetNewFaxPrinterName(std::size_t index) const { return At(newFaxPrinterNames_, index); }

}  // namespace rollout
