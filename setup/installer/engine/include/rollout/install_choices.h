#pragma once

// What the user decides in the wizard: connection, installation type, add or update, the printer
// shortcut and installed options, the device's address and HTTP port, the folders, and after the
// install the printers it added. Defaults come from the configuration's [Setting] and [Vendor]
// values and the selected model; the pages read and write the members directly.
#include <string>
#include <vector>

#include "rollout/config_file_handler.h"
#include "rollout/ip_address.h"
#include "rollout/os_code.h"
#include "rollout/selections.h"

namespace rollout {

// The systems that get no USB connection: Windows 95, 98 (first edition), NT 4.0 workstation.
bool IsUsbUnsupportedOS(const OSCode& os);

class InstallChoices {
 public:
  InstallChoices(const DeviceSelection& devices, const CConfigFileHandler& config);

  // Default folders from the vendor words; the shortcut's default off without an information
  // server on the model.
  void LoadDefaults();
  // The start values: address 192.168.1.10, local, typical, no options, port 80, default folders.
  void Reset();
  // The [Setting] values that are present.
  void ApplySetting();
  // Makes the values consistent for the running system (the version service's) and the selected
  // model; the second form for a given system.
  void Normalize();
  void Normalize(const OSCode& os);
  // Clears the installed option bits the selected model does not offer.
  void ApplyDeviceOptions();

  // The add-or-update value of the chosen connection.
  int IsUpdateMode() const { return connection == 1 ? networkAddOrUpdate : localAddOrUpdate; }
  // Whether the group bit (1 recommended, 2 optional) is open in list 1 or 2 (any other: list 1).
  bool IsGroupOpen(int list, WORD group) const { return ((list == 2 ? groupState2 : groupState1) & group) != 0; }

  // The installation folder: the platform's program files folder, then the vendor word and the
  // product word each after "/" when not empty; the stored default without that folder.
  std::u16string GetDefaultInstallFolder() const;
  std::u16string GetDefaultProgramFolder() const;

  // A null text changes nothing.
  void SetProgramFolder(const char16_t* folder);
  void SetNetworkInstallFolder(const char16_t* folder);
  void SetLocalInstallFolder(const char16_t* folder);
  const std::u16string& GetProgramFolder() const { return programFolder_; }
  const std::u16string& GetInstallFolder() const { return networkFolder_; }
  const std::u16string& GetLocalInstallFolder() const { return localFolder_; }

  void SetNewPrinterNames(const std::vector<std::u16string>& names) { newPrinterNames_ = names; }
  void SetNewFaxPrinterNames(const std::vector<std::u16string>& names) { newFaxPrinterNames_ = names; }
  // The name at the index, empty past the end.
  std::u16string GetNewPrinterName(std::size_t index) const;
  std::u16string GetNewFaxPrinterName(std::size_t index) const;

  int defaultPrinterShortcut = 0;
  int connection = 0;          // 0 local (USB), 1 network
  int installationType = 0;    // 0 typical, 1 custom
  int networkAddOrUpdate = 0;  // 0 not chosen, 1 update, 2 add
  int localAddOrUpdate = 0;
  int printerShortcut = 0;
  CIPAddress deviceAddress;
  WORD httpPort = 80;
  WORD installedOptions = 0;
  WORD groupState1 = 1;
  WORD groupState2 = 1;

 private:
  const CConfigFileHandler::Device* SelectedDevice() const;

  const DeviceSelection& devices_;
  const CConfigFileHandler& config_;
  std::u16string defaultNetworkFolder_ = kNoProgramFilesFolder;
  std::u16string defaultLocalFolder_ = kNoProgramFilesFolder;
  std::u16string defaultProgramFolder_ = u"OEM";
  std::u16string programFolder_ = defaultProgramFolder_;
  std::u16string networkFolder_ = defaultNetworkFolder_;
  std::u16string localFolder_ = defaultLocalFolder_;
  std::vector<std::u16string> newPrinterNames_;
  std::vector<std::u16string> newFaxPrinterNames_;

  static constexpr const char16_t* kNoProgramFilesFolder = u"/Program Files/";
};

}  // namespace rollout
