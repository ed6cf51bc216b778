#pragma once

// The three selections over the configuration: the device model (whose module lines every module
// question reads, and whose setting actions run after a driver's install), the language and the
// Windows version's [OS] line.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/types.h"
#include "rollout/config_file_handler.h"

namespace rollout {

class DeviceSelection {
 public:
  // Selects the first device.
  explicit DeviceSelection(const CConfigFileHandler& config) : config_(config) {}

  // Selects the last device whose name equals `name` without regard to case; a null name or no
  // match keeps the selection.
  void SelectByName(const char16_t* name);
  std::size_t GetSelectedIndex() const { return selected_; }

  std::u16string GetDeviceKey(std::size_t index) const;
  std::u16string GetSelectedKey() const { return GetDeviceKey(selected_); }
  // The device's media folder; its section name when its line named none.
  std::u16string GetDeviceFolderAt(std::size_t index) const;
  std::u16string GetSelectedFolder() const { return GetDeviceFolderAt(selected_); }

  // The selected device's module records by place: the id (-1 past the end) and the file of that id.
  int GetModuleIdAt(std::size_t index) const;
  std::u16string GetModuleFileAt(std::size_t index) const;
  std::u16string GetModuleProductCode(int id) const;
  std::u16string GetModuleExtraProperties(int id) const;
  int CountOptionalModules() const;
  bool HasSettingActions(int id) const;

  // Runs the module's setting action lines in order on the printer `printerName` (kinds 1 and 2
  // need it); a failing line does not stop the later ones. The status of the last line, S_OK
  // without lines.
  HRESULT ApplySettingActions(int id, const char16_t* printerName) const;

  // The three kinds of action line, given the line's fields (the kind first).
  // 0: root, subkey, value name, flags, data: a registry value (flag 0x10: the key alone; 0x20:
  // only into a key that existed).
  static HRESULT WriteRegistryAction(const std::vector<std::u16string>& fields);
  // 1: value name, flags, data: a printer data value of the printer.
  static HRESULT SetPrinterDataAction(const std::vector<std::u16string>& fields, const char16_t* printerName);
  // 2: "PrinterName", new name: the printer renamed to the first of the new name, name(1) ...
  // name(255) that no printer carries.
  static HRESULT RenamePrinterAction(const char16_t* printerName, const std::vector<std::u16string>& fields);

 private:
  const CConfigFileHandler::Device* Selected() const { return config_.DeviceAt(selected_); }

  const CConfigFileHandler& config_;
  std::size_t selected_ = 0;
};

class LanguageSelection {
 public:
  // Selects 1033 with its code (empty when the media has no such line).
  explicit LanguageSelection(const CConfigFileHandler& config);

  // 1033 and its code; else the first [Language] line; else 0 and no code.
  void Reset();
  // Selects a listed language id with its code; an unlisted one keeps the selection.
  void SelectByLangId(WORD langId);
  // The code of the first line with the id; empty when none.
  std::u16string GetCodeForLangId(WORD langId) const;
  WORD GetLangId() const { return langId_; }
  const std::u16string& GetCode() const { return code_; }

 private:
  const CConfigFileHandler& config_;
  WORD langId_ = 1033;
  std::u16string code_;
};

class OSSelection {
 public:
  explicit OSSelection(const CConfigFileHandler& config) : config_(config) {}

  std::size_t GetIndex() const { return index_; }
  void SetIndex(std::size_t index) { index_ = index; }
  std::u16string GetOSName() const { return config_.GetOSName(index_); }
  std::u16string GetOSFolder() const { return config_.GetOSFolder(index_); }
  // The [OS] lines in file order: key and value.
  std::size_t GetLineCount() const { return config_.GetOSCount(); }
  std::u16string GetLineKey(std::size_t line) const { return config_.GetOSName(line); }
  std::u16string GetLineValue(std::size_t line) const { return config_.GetOSFolder(line); }

 private:
  const CConfigFileHandler& config_;
  std::size_t index_ = 0;
};

}  // namespace rollout
