#pragma once

// The installer media's configuration file, "setting.ini": the languages, the device models with
// their module lines, the media folder of each Windows version, the vendor words, the defaults of
// the user's choices and the wizard's switches. Read once and then only queried.
//
// Load reads the sections Strings, Language, Device, OS, Vendor, Setting, Feature in this order
// and stops at the first that fails (E_FAIL); what was read before stays, and what later sections
// own keeps its old content. Accessors answer empty texts, 0 or nullptr past the end of a list and
// for unknown module ids; they never fail.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/types.h"
#include "rollout/file_handler.h"
#include "rollout/ip_address.h"

namespace platform {
class ProfileSnapshot;
}

namespace rollout {

class CConfigFileHandler : public CFileHandler {
 public:
  // One [Language] line: the media folder code (at most 8 characters) and its language id.
  struct Language {
    std::u16string code;
    WORD langId = 0;
  };

  // One [OS] line: the Windows version's alias and its media folder.
  struct OS {
    std::u16string alias;
    std::u16string folder;
  };

  // One line of a device's modules section: id = file, or up to nine comma-separated fields.
  struct Module {
    int id = 0;
    std::u16string file;                   // field 1
    std::u16string productCode;            // field 5
    std::u16string extraProperties;        // field 7
    std::array<bool, 16> selectionBits{};  // field 2
    bool optional = false;                 // field 3
    int style = 0;                         // field 4
    std::array<bool, 16> choiceFlags{};    // field 6
    std::vector<std::u16string> field8List;
    std::vector<std::u16string> settingActions;  // field 9
  };

  // One [Device] line and the sections it names.
  struct Device {
    std::u16string name;
    std::u16string section;
    std::u16string folder;
    std::vector<Module> modules;
    int userAuthenticate = 0;
    int deviceSetting = 0;
    int informationServer = 0;
    int ssl = 1;
    WORD network = 0;
    WORD controller = 0;
  };

  CConfigFileHandler() = default;
  ~CConfigFileHandler() override;

  // Reads the file: S_OK, E_POINTER without a path, E_FAIL when a section fails. A name without
  // a folder ("setting.ini") is read in the media root, the working folder.
  virtual HRESULT Load(const char16_t* path);
  // Empties the lists and the substitution table.
  virtual void Clear();

  // GetDevice and GetLanguage copy the record into the handler's cache and answer the copy;
  // DeviceAt and LanguageAt answer the record in the list.
  const Device* GetDevice(std::size_t index);
  const Device* DeviceAt(std::size_t index) const;
  std::size_t GetDeviceCount() const { return devices_.size(); }
  std::u16string GetDeviceName(std::size_t index) const;
  std::u16string GetDeviceSection(std::size_t index) const;
  std::u16string GetDeviceFolderName(std::size_t index) const;

  const Language* GetLanguage(std::size_t index);
  const Language* LanguageAt(std::size_t index) const;
  std::size_t GetLanguageCount() const { return languages_.size(); }
  std::u16string GetLanguageCode(std::size_t index) const;

  std::size_t GetOSCount() const { return osList_.size(); }
  std::u16string GetOSName(std::size_t index) const;
  std::u16string GetOSFolder(std::size_t index) const;

  const std::u16string& GetVendorPrefix() const { return prefix_; }
  const std::u16string& GetVendorNickName() const { return nickName_; }
  const std::u16string& GetVendorProductName() const { return productName_; }
  const std::u16string& GetIPAddressText() const { return ipAddress_; }
  // Parses the [Setting] IPAddress into `address` when it is not empty; whether it did.
  bool GetIPAddress(CIPAddress& address) const;

  // Module queries by device index and module id; the first record with the id answers.
  std::u16string GetModuleFile(std::size_t device, int id) const;
  std::u16string GetModuleProductCode(std::size_t device, int id) const;
  std::u16string GetModuleExtraProperties(std::size_t device, int id) const;
  // Bit n (0-15; any other n reads bit 0) of the selection bits or choice flags: 1 or 0.
  int GetModuleSelectionBit(std::size_t device, int id, int n) const;
  int GetModuleFlagBit(std::size_t device, int id, int n) const;
  int IsModuleOptional(std::size_t device, int id) const;
  int GetModuleStyle(std::size_t device, int id) const;
  // Replaces `lines` with the module's setting action lines; their number.
  std::size_t GetModuleSettingActions(std::size_t device, int id, std::vector<std::u16string>& lines) const;

  // Replaces the %key% references of the substitution table in `text`, left to right; a value is
  // not scanned again and an unknown key stays as written. Whether anything was replaced.
  bool ExpandStrings(std::u16string& text) const;

  // One module line (key and value as the modules section gives them) as a record.
  Module ParseModuleLine(const std::u16string& key, const std::u16string& value) const;

  // [Setting] and [Feature] integers, -1 when the key is missing.
  int Connect = -1;
  int Way = -1;
  int PortNumber = -1;
  int Reboot = -1;
  int ShortcutToPrinter = -1;
  int InstalledOption = -1;
  int InstallStep = -1;
  int InstallingProgress = -1;
  int SearchTiming = -1;
  int BackToTop = -1;
  int CustomList = -1;

 private:
  bool ReadStrings(const platform::ProfileSnapshot& file);
  bool ReadLanguages(const platform::ProfileSnapshot& file);
  bool ReadDevices(const platform::ProfileSnapshot& file);
  bool ReadDevice(const platform::ProfileSnapshot& file, const std::u16string& name, Device& device) const;
  bool ReadOS(const platform::ProfileSnapshot& file);
  void ReadVendor(const platform::ProfileSnapshot& file);
  void ReadSetting(const platform::ProfileSnapshot& file);
  void ReadFeature(const platform::ProfileSnapshot& file);
  const Module* FindModule(std::size_t device, int id) const;

  Device deviceCache_;
  Language languageCache_;
  std::vector<Device> devices_;
  std::vector<Language> languages_;
  std::vector<OS> osList_;
  std::u16string prefix_;
  std::u16string nickName_;
  std::u16string productName_;
  std::u16string ipAddress_;
  std::map<std::u16string, std::u16string> strings_;
};

// The media root: the working folder without a trailing "/" (the file system's root is "").
std::u16string GetCurrentDirectoryPath();

// The vendor words of folder and file names, with their defaults for missing [Vendor] values.
std::u16string GetFilePrefix(const CConfigFileHandler& config);   // Prefix, else "qel"
std::u16string GetVendorName(const CConfigFileHandler& config);   // NickName, ProductName, "Tervane"
std::u16string GetProductName(const CConfigFileHandler& config);  // ProductName, NickName, "MF"

}  // namespace rollout
