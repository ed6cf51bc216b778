/*
 * Keeps the chosen device and language and answers questions about them from the configuration.
 * DeviceSelection also carries out a module's setting actions: each line is split into fields, and
 * the number in the first one selects a registry value, a printer data value or a printer rename.
 * LanguageSelection holds a language id and its code, which change together.
 */
#include "rollout/selections.h"

#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "rollout/setting_actions.h"
#include "rollout/text_fields.h"

namespace rollout {
namespace {

// Flag bits of a registry action: the first stops after the key itself, the second writes the
// value only if the key was there before.
constexpr DWORD kKeyOnly = 0x10;
constexpr DWORD kOnlyIntoExistingKey = 0x20;

// A printer opened with full access, closed with the object.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(const char16_t* name) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name, &handle_, &defaults)) {
      // The error is read at once, before another call can replace it.
      error_ = HRESULT_FROM_WIN32(GetLastError());
      handle_ = nullptr;
    }
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

  HANDLE Get() const { return handle_; }
  // Callers ask for this after a null handle, so a failure that left no error code still has to
  // come out as an error, not as S_OK.
  HRESULT Error() const { return error_ != S_OK ? error_ : E_FAIL; }

 private:
  HANDLE handle_ = nullptr;
  HRESULT error_ = S_OK;
};

bool HasName(const char16_t* name) { return name != nullptr && *name != 0; }

}  // namespace

// A name that is not found leaves the selection as it was. The comparison ignores letter case, and
// of several matches the last one wins.
void DeviceSelection::SelectByName(const char16_t* name) {
  if (name == nullptr) return;
  for (std::size_t index = 0; index < config_.GetDeviceCount(); ++index)
    if (platform::CompareNoCase(config_.GetDeviceName(index), name) == 0) selected_ = index;
}

std::u16string DeviceSelection::GetDeviceKey(std::size_t index) const { return config_.GetDeviceName(index); }

std::u16string DeviceSelection::GetDeviceFolderAt(std::size_t index) const {
  std::u16string folder = config_.GetDeviceFolderName(index);
  // A device without a folder name of its own uses the name of its section.
  return !folder.empty() ? folder : config_.GetDeviceSection(index);
}

// Translates a position in the selected device's module list into the module's id. No device or an
// index past the end gives -1, which GetModuleFileAt turns into an empty text.
int DeviceSelection::GetModuleIdAt(std::size_t index) const {
  const CConfigFileHandler::Device* device = Selected();
  return device != nullptr && index < device->modules.size() ? device->modules[index].id : -1;
}

std::u16string DeviceSelection::GetModuleFileAt(std::size_t index) const {
  const int id = GetModuleIdAt(index);
  return id >= 0 ? config_.GetModuleFile(selected_, id) : std::u16string();
}

std::u16string DeviceSelection::GetModuleProductCode(int id) const {
  return config_.GetModuleProductCode(selected_, id);
}

std::u16string DeviceSelection::GetModuleExtraProperties(int id) const {
  return config_.GetModuleExtraProperties(selected_, id);
}

int DeviceSelection::CountOptionalModules() const {
  const CConfigFileHandler::Device* device = Selected();
  if (device == nullptr) return 0;
  int count = 0;
  for (const CConfigFileHandler::Module& module : device->modules) count += module.optional ? 1 : 0;
  return count;
}

bool DeviceSelection::HasSettingActions(int id) const {
  std::vector<std::u16string> lines;
  return config_.GetModuleSettingActions(selected_, id, lines) > 0;
}

// The lines run in their listed order, and a failing one does not stop those after it. The status
// returned is that of the last line that had any fields; lines with an unknown action number count
// as S_OK.
HRESULT DeviceSelection::ApplySettingActions(int id, const char16_t* printerName) const {
  std::vector<std::u16string> lines;
  config_.GetModuleSettingActions(selected_, id, lines);
  HRESULT status = S_OK;
  for (const std::u16string& line : lines) {
    std::vector<std::u16string> fields;
    SplitActionFields(line, fields);
    if (fields.empty()) continue;
    switch (ReadDecimal(fields[0])) {
      case 0:
        status = WriteRegistryAction(fields);
        break;
      case 1:
        status = SetPrinterDataAction(fields, printerName);
        break;
      case 2:
        status = RenamePrinterAction(printerName, fields);
        break;
      default:
        status = S_OK;
        break;
    }
  }
  return status;
}

// Fields 1 to 5 are the root, the subkey, the value name, the flags and the data, which is why
// fewer than six fields are refused.
HRESULT DeviceSelection::WriteRegistryAction(const std::vector<std::u16string>& fields) {
  if (fields.size() < 6) return E_INVALIDARG;
  const HKEY root = FindRegistryRoot(fields[1]);
  if (root == nullptr) return E_HANDLE;
  platform::RegistryKey key;
  // Remembers the state before the create below, since afterwards the key exists either way and
  // the 0x20 flag could no longer be judged.
  const bool existed = key.Open(root, fields[2], KEY_ALL_ACCESS) == ERROR_SUCCESS;
  if (!existed) {
    const LONG created = key.Create(root, fields[2], KEY_ALL_ACCESS);
    if (created != ERROR_SUCCESS) return HRESULT_FROM_WIN32(created);
  }
  const DWORD flags = ReadActionFlags(fields[4]);
  // The key has been opened or created by now, so a key-only line has done its work and ends in
  // success.
  if ((flags & kKeyOnly) != 0 || ((flags & kOnlyIntoExistingKey) != 0 && !existed)) return S_OK;
  const auto data = ConvertActionData(flags, fields[5]);
  if (!data) return E_INVALIDARG;
  return HRESULT_FROM_WIN32(
      key.WriteValue(fields[3].c_str(), data->type, data->bytes.data(), static_cast<DWORD>(data->bytes.size())));
}

// Fields 1 to 3 are the value name, the flags and the data. The flags decide how the text is
// converted into type and bytes, just as for a registry action.
HRESULT DeviceSelection::SetPrinterDataAction(const std::vector<std::u16string>& fields, const char16_t* printerName) {
  if (fields.size() < 4 || !HasName(printerName)) return E_INVALIDARG;
  const OpenedPrinter printer(printerName);
  if (printer.Get() == nullptr) return printer.Error();
  const auto data = ConvertActionData(ReadActionFlags(fields[2]), fields[3]);
  if (!data) return E_INVALIDARG;
  return HRESULT_FROM_WIN32(SetPrinterDataW(printer.Get(), fields[1].c_str(), data->type, data->bytes.data(),
                                            static_cast<DWORD>(data->bytes.size())));
}

HRESULT DeviceSelection::RenamePrinterAction(const char16_t* printerName, const std::vector<std::u16string>& fields) {
  // Without a printer name the open would reach the print server itself.
  if (fields.size() < 3 || !HasName(printerName)) return E_INVALIDARG;
  const OpenedPrinter printer(printerName);
  if (printer.Get() == nullptr) return printer.Error();
  // Only the printer's name can be changed this way; a line for another attribute is passed over
  // as a success.
  if (platform::CompareNoCase(fields[1], u"PrinterName") != 0) return S_OK;
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  // The first pass has an empty buffer and only learns the size. The loop runs again if the record
  // has grown meanwhile, and ends with an error if the reported size would fit already, since a
  // repeat could not help then.
  while (!GetPrinterW(printer.Get(), 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size())
      return HRESULT_FROM_WIN32(GetLastError());
    buffer.resize(needed);
  }
  auto& information = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  std::u16string name;
  MakeUniquePrinterName(information, fields[2], name);
  // The whole level 2 record is written, so it has to start from the one just read and not from a
  // blank one.
  if (!SetPrinterW(printer.Get(), 2, buffer.data(), 0)) return HRESULT_FROM_WIN32(GetLastError());
  return S_OK;
}

// GetCodeForLangId reads config_ while code_ is being initialised, so the class must declare
// config_ and langId_ before code_.
LanguageSelection::LanguageSelection(const CConfigFileHandler& config)
    : config_(config), code_(GetCodeForLangId(langId_)) {}

// Prefers 1033, US English. If the configuration lacks it, the first listed language is taken, and
// with no languages at all the id is 0 and the code empty.
void LanguageSelection::Reset() {
  langId_ = 1033;
  code_ = GetCodeForLangId(langId_);
  if (!code_.empty()) return;
  const CConfigFileHandler::Language* first = config_.LanguageAt(0);
  langId_ = first != nullptr ? first->langId : 0;
  code_ = first != nullptr ? first->code : std::u16string();
}

// Changes id and code together on the first match. An unlisted id changes nothing, so the earlier
// selection remains.
void LanguageSelection::SelectByLangId(WORD langId) {
  for (std::size_t index = 0; const CConfigFileHandler::Language* language = config_.LanguageAt(index); ++index) {
    if (language->langId == langId) {
      langId_ = langId;
      code_ = language->code;
      return;
    }
  }
}

// The loop ends at the null that LanguageAt returns past the last language. An empty code tells
// Reset that the id is not configured.
std::u16string LanguageSelection::GetCodeForLangId(WORD langId) const {
  for (std::size_t index = 0; const CConfigFileHandler::Language* language = config_.LanguageAt(index); ++index)
    if (language->langId == langId) return language->code;
  return {};
}

}  // namespace rollout
