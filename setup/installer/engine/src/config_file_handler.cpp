/*
 * Reads the installer's ini file into lists of strings, languages, devices and systems, and
 * answers lookups on them by list index and module id. Load takes one snapshot of the file and
 * hands it to the section readers in turn; the strings come first because the module lines expand
 * their %name% marks from them. The four list readers decide whether Load succeeds, while the
 * vendor, setting and feature values fall back to defaults. Most getters return copies, with an
 * empty value or 0 for an unknown index or id, so callers need no range check of their own.
 */
#include "rollout/config_file_handler.h"

#include <filesystem>
#include <system_error>

#include "platform/profile_snapshot.h"
#include "platform/text.h"
#include "rollout/profile_text.h"
#include "rollout/text_fields.h"

namespace rollout {
namespace {

// Language codes are cut to this many characters.
constexpr std::size_t kMaxCodeLength = 8;
// Fields after the ninth of a module line are ignored.
constexpr std::size_t kModuleFields = 9;

int ProfileInt(const platform::ProfileSnapshot& file, const std::u16string& section, const char16_t* key,
               int defaultValue) {
  return static_cast<int>(file.Int(section, key, defaultValue));
}

// Element n is bit n of the number: 5 (binary 101) sets elements 0 and 2. Bits above 15 are
// dropped. The cast to unsigned gives a negative number its two's complement bits, so -1 sets all
// sixteen.
std::array<bool, 16> LowBits(int number) {
  std::array<bool, 16> bits{};
  for (std::size_t n = 0; n < bits.size(); ++n) bits[n] = ((static_cast<unsigned>(number) >> n) & 1u) != 0;
  return bits;
}

// An n outside 0 to 15 answers for bit 0, which keeps the index inside the array.
int BitOf(const std::array<bool, 16>& bits, int n) { return bits[n >= 0 && n < 16 ? n : 0] ? 1 : 0; }

// Every ".msi*" of a bare package name becomes ".msi"; whether there was one.
bool ReplaceMsiStar(std::u16string& file) {
  bool found = false;
  // Only the star is erased, and the search goes on behind the ".msi" that stays: "a.msi*" becomes
  // "a.msi". The comparison is exact, so ".MSI*" is not touched.
  for (std::size_t at = file.find(u".msi*"); at != std::u16string::npos; at = file.find(u".msi*", at + 4)) {
    file.erase(at + 4, 1);
    found = true;
  }
  return found;
}

// The module id: the decimal digits at the start of the key (0 without), held within 32 bits.
int LeadingDigits(const std::u16string& key) {
  int id = 0;
  for (char16_t c : key) {
    if (c < u'0' || c > u'9') break;
    // The test comes before the multiplication so that the sum cannot overflow. With id 214748364,
    // a digit 7 still gives 2147483647, while for a digit 8 the bound is 214748363 and the id is
    // held at the maximum. Further digits leave it there.
    id = id > (0x7FFFFFFF - (c - u'0')) / 10 ? 0x7FFFFFFF : id * 10 + (c - u'0');
  }
  return id;
}

// The pointer goes into the list itself, so it is good only until the list is next changed.
template <class T>
const T* At(const std::vector<T>& list, std::size_t index) {
  return index < list.size() ? &list[index] : nullptr;
}

// A member of a record that may be missing; the member's empty value then.
template <class Record, class T>
T Member(const Record* record, T Record::*member) {
  // Returned by value, so the result does not depend on the record staying in its list.
  return record != nullptr ? record->*member : T{};
}

}  // namespace

CConfigFileHandler::~CConfigFileHandler() { CConfigFileHandler::Clear(); }

HRESULT CConfigFileHandler::Load(const char16_t* path) {
  if (path == nullptr) return E_POINTER;
  std::u16string file = path;
  // A name without any slash is taken from the current folder; a path with one is used as given.
  if (file.find(u'/') == std::u16string::npos) file = GetCurrentDirectoryPath() + u"/" + file;
  // Read once: every section and key below is a lookup, so a medium of many models loads in time
  // linear in the file's size.
  const platform::ProfileSnapshot ini(file);
  // The && chain stops at the first section that fails. The lists read before it already hold the
  // new file's entries, so after E_FAIL the object may hold part of a configuration.
  const bool read = ReadStrings(ini) && ReadLanguages(ini) && ReadDevices(ini) && ReadOS(ini);
  if (!read) return E_FAIL;
  // These three cannot fail the load; a number whose key is missing becomes -1.
  ReadVendor(ini);
  ReadSetting(ini);
  ReadFeature(ini);
  return S_OK;
}

// Empties the four lists only. The vendor texts and the setting numbers keep their values until a
// Load reaches their readers.
void CConfigFileHandler::Clear() {
  languages_.clear();
  devices_.clear();
  osList_.clear();
  strings_.clear();
}

bool CConfigFileHandler::ReadStrings(const platform::ProfileSnapshot& file) {
  std::vector<std::u16string> lines;
  // The result is not tested: a file without this section is valid and simply adds no strings to
  // expand.
  GetProfileSectionLines(file, u"Strings", lines);
  for (const std::u16string& line : lines) {
    const std::u16string key = LineKey(line);
    strings_[key] = GetProfileText(file, u"Strings", key);
  }
  return true;
}

bool CConfigFileHandler::ReadLanguages(const platform::ProfileSnapshot& file) {
  std::vector<std::u16string> lines;
  // Tested before the old list is cleared, so a missing section leaves the earlier languages in
  // place.
  if (!GetProfileSectionLines(file, u"Language", lines)) return false;
  languages_.clear();
  for (const std::u16string& line : lines) {
    const std::u16string key = LineKey(line);
    // The language id is the key's value up to a ";" comment, hexadecimal after "0x".
    const std::u16string value = GetProfileText(file, u"Language", key);
    // Without a semicolon find gives npos and substr takes the whole text. "0x0409 ; text" is cut
    // and trimmed to "0x0409", which reads as 1033.
    const std::u16string_view text = TrimWhiteSpace(std::u16string_view(value).substr(0, value.find(u';')));
    // Text without digits counts as 0, and the cast keeps the low 16 bits, so 0x10000 also becomes
    // 0. Either one fails the whole load at the next test.
    const auto langId = static_cast<WORD>(ReadLeadingInteger(text, true).value_or(0));
    if (langId == 0) return false;
    // The code is shortened only here; the value above had to be looked up by the full key.
    languages_.push_back({key.substr(0, kMaxCodeLength), langId});
  }
  return true;
}

bool CConfigFileHandler::ReadDevices(const platform::ProfileSnapshot& file) {
  std::vector<std::u16string> lines;
  if (!GetProfileSectionLines(file, u"Device", lines)) return false;
  devices_.clear();
  for (const std::u16string& line : lines) {
    Device device;
    // One bad device fails the load; the devices before it stay in the list.
    if (!ReadDevice(file, LineKey(line), device)) return false;
    devices_.push_back(std::move(device));
  }
  return true;
}

// Follows a chain of names: the device's value names its section, and that section's "Modules",
// "Functions" and "Options" keys name the sections with the actual data. A missing module or
// function name fails the device, a missing option name does not.
bool CConfigFileHandler::ReadDevice(const platform::ProfileSnapshot& file, const std::u16string& name,
                                    Device& device) const {
  device.name = name;
  const std::u16string value = GetProfileText(file, u"Device", name);
  if (value.empty()) return false;
  if (value.find(u',') != std::u16string::npos) {
    std::vector<std::u16string> fields;
    // The value holds a comma here, so it is not empty and the split gives at least one field;
    // fields[0] below relies on that.
    SplitQuoted(value, u',', fields);
    // A comma inside quotes leaves one field.
    device.section = fields[0];
    if (fields.size() > 1) device.folder = fields[1];
  } else {
    device.section = value;
  }

  const std::u16string modules = GetProfileText(file, device.section, u"Modules");
  std::vector<std::u16string> lines;
  if (modules.empty() || !GetProfileSectionLines(file, modules, lines)) return false;
  for (const std::u16string& line : lines) {
    const std::u16string key = LineKey(line);
    // Module lines are read again by key instead of being cut from the raw line, so lines with the
    // same key all get the same text.
    device.modules.push_back(ParseModuleLine(key, GetProfileText(file, modules, key)));
  }

  const std::u16string functions = GetProfileText(file, device.section, u"Functions");
  if (functions.empty()) return false;
  device.deviceSetting = ProfileInt(file, functions, u"DeviceSetting", 0);
  device.userAuthenticate = ProfileInt(file, functions, u"UserAuthenticate", 0);
  device.informationServer = ProfileInt(file, functions, u"InformationServer", 0);
  // Unlike the three switches above, this one is on when its key is missing.
  device.ssl = ProfileInt(file, functions, u"SSL", 1);

  const std::u16string options = GetProfileText(file, device.section, u"Options");
  // Without an options section both numbers keep the values a new Device has.
  if (!options.empty()) {
    device.network = static_cast<WORD>(ProfileInt(file, options, u"Network", 0));
    device.controller = static_cast<WORD>(ProfileInt(file, options, u"Controller", 0));
  }
  return true;
}

// Turns one module line into a record. A value without a comma is a bare package name; otherwise
// the fields are taken by position, and the file name is the first.
CConfigFileHandler::Module CConfigFileHandler::ParseModuleLine(const std::u16string& key,
                                                               const std::u16string& value) const {
  Module module;
  module.id = LeadingDigits(key);
  if (value.find(u',') == std::u16string::npos) {
    module.file = value;
    // A star after the extension selects the module in the bare form: "a.msi*" gives the file
    // "a.msi" with selection bit 0 set. The bare name is neither expanded nor stripped of quotes.
    if (ReplaceMsiStar(module.file)) module.selectionBits[0] = true;
    return module;
  }
  std::vector<std::u16string> fields;
  SplitQuoted(value, u',', fields);
  // The min makes this a cut only; a shorter line is not filled up with empty fields.
  fields.resize(std::min(fields.size(), kModuleFields));
  for (std::size_t index = 0; index < fields.size(); ++index) {
    std::u16string& field = fields[index];
    if (index == 0) {
      // Expansion follows the split, so a comma inside a string's text does not start a new field.
      ExpandStrings(field);
      module.file = field;
    }
    // An empty field keeps the record's default: "a.msi,,1" leaves the selection bits alone and
    // makes the module optional.
    if (index == 0 || field.empty()) continue;
    // The case labels count the fields from one, so the field at index 1 is case 2.
    switch (index + 1) {
      case 2:
        // Decimal only: "5" sets bits 0 and 2, while "0x10" reads as 0 and sets none.
        module.selectionBits = LowBits(ReadDecimal(field));
        break;
      case 3:
        module.optional = ReadDecimal(field) != 0;
        break;
      case 4:
        module.style = ReadDecimal(field);
        break;
      case 5:
        ExpandStrings(field);
        module.productCode = field;
        break;
      case 6:
        module.choiceFlags = LowBits(ReadDecimal(field));
        break;
      case 7:
        ExpandStrings(field);
        module.extraProperties = field;
        break;
      case 8:
        // Expanded before the cut at semicolons, so one string can supply several entries: %LIST%
        // standing for "a;b" gives "a" and "b".
        ExpandStrings(field);
        SplitQuoted(field, u';', module.field8List);
        break;
      case 9:
        ExpandStrings(field);
        // Actions contain commas of their own, so the field has to be quoted in the file. The
        // outer split has removed those quotes by now: a quoted a,b;c arrives bare and gives the
        // actions a,b and c.
        SplitQuoted(field, u';', module.settingActions);
        break;
    }
  }
  return module;
}

bool CConfigFileHandler::ReadOS(const platform::ProfileSnapshot& file) {
  std::vector<std::u16string> lines;
  if (!GetProfileSectionLines(file, u"OS", lines)) return false;
  osList_.clear();
  for (const std::u16string& line : lines) {
    OS os{LineKey(line), {}};
    os.folder = GetProfileText(file, u"OS", os.alias);
    // A system needs both a name and a folder; one line lacking either fails the load.
    if (os.alias.empty() || os.folder.empty()) return false;
    osList_.push_back(std::move(os));
  }
  return true;
}

void CConfigFileHandler::ReadVendor(const platform::ProfileSnapshot& file) {
  prefix_ = GetProfileText(file, u"Vendor", u"Prefix");
  nickName_ = GetProfileText(file, u"Vendor", u"NickName");
  productName_ = GetProfileText(file, u"Vendor", u"ProductName");
}

void CConfigFileHandler::ReadSetting(const platform::ProfileSnapshot& file) {
  const std::u16string section = u"Setting";
  ipAddress_ = GetProfileText(file, section, u"IPAddress");
  // The default -1 lets a caller tell a missing key from a written 0.
  Connect = ProfileInt(file, section, u"Connect", -1);
  Way = ProfileInt(file, section, u"Way", -1);
  PortNumber = ProfileInt(file, section, u"PortNumber", -1);
  Reboot = ProfileInt(file, section, u"Reboot", -1);
  ShortcutToPrinter = ProfileInt(file, section, u"ShortcutToPrinter", -1);
  InstalledOption = ProfileInt(file, section, u"InstalledOption", -1);
}

void CConfigFileHandler::ReadFeature(const platform::ProfileSnapshot& file) {
  const std::u16string section = u"Feature";
  InstallStep = ProfileInt(file, section, u"InstallStep", -1);
  InstallingProgress = ProfileInt(file, section, u"InstallingProgress", -1);
  SearchTiming = ProfileInt(file, section, u"SearchTiming", -1);
  BackToTop = ProfileInt(file, section, u"BackToTop", -1);
  CustomList = ProfileInt(file, section, u"CustomList", -1);
}

// Replaces each %name% that has a string, in one pass from left to right, and tells whether it
// replaced any. With A standing for "x", "%A%-%B%" becomes "x-%B%" when B is unknown. A percent
// sign without a partner stays as it is.
bool CConfigFileHandler::ExpandStrings(std::u16string& text) const {
  bool replaced = false;
  std::size_t position = 0;
  for (;;) {
    const std::size_t open = text.find(u'%', position);
    if (open == std::u16string::npos) break;
    const std::size_t close = text.find(u'%', open + 1);
    if (close == std::u16string::npos) break;
    const auto found = strings_.find(text.substr(open + 1, close - open - 1));
    if (found == strings_.end()) {
      // Both signs of an unknown pair are used up; its closing one is not tried as the opening of
      // the next name.
      position = close + 1;
      continue;
    }
    text.replace(open, close - open + 1, found->second);
    // Continues behind the inserted text, which is therefore not expanded itself. A string that
    // contains its own name would otherwise loop forever.
    position = open + found->second.size();
    replaced = true;
  }
  return replaced;
}

// Hands out a pointer to one cached copy. It outlives a reload of the list, but the next
// successful call overwrites what it points to; an unknown index leaves the copy alone.
const CConfigFileHandler::Device* CConfigFileHandler::GetDevice(std::size_t index) {
  const Device* device = At(devices_, index);
  if (device == nullptr) return nullptr;
  deviceCache_ = *device;
  return &deviceCache_;
}

std::u16string CConfigFileHandler::GetDeviceName(std::size_t index) const {
  return Member(At(devices_, index), &Device::name);
}

std::u16string CConfigFileHandler::GetDeviceSection(std::size_t index) const {
  return Member(At(devices_, index), &Device::section);
}

std::u16string CConfigFileHandler::GetDeviceFolderName(std::size_t index) const {
  return Member(At(devices_, index), &Device::folder);
}

// Points into the list, without a copy, so Load and Clear invalidate the result.
const CConfigFileHandler::Device* CConfigFileHandler::DeviceAt(std::size_t index) const { return At(devices_, index); }

const CConfigFileHandler::Language* CConfigFileHandler::LanguageAt(std::size_t index) const {
  return At(languages_, index);
}

// Uses a single cached copy in the same way as GetDevice.
const CConfigFileHandler::Language* CConfigFileHandler::GetLanguage(std::size_t index) {
  const Language* language = At(languages_, index);
  if (language == nullptr) return nullptr;
  languageCache_ = *language;
  return &languageCache_;
}

std::u16string CConfigFileHandler::GetLanguageCode(std::size_t index) const {
  return Member(At(languages_, index), &Language::code);
}

std::u16string CConfigFileHandler::GetOSName(std::size_t index) const { return Member(At(osList_, index), &OS::alias); }

std::u16string CConfigFileHandler::GetOSFolder(std::size_t index) const {
  return Member(At(osList_, index), &OS::folder);
}

// The first module with the id wins when several share it, and keys that start with no digit all
// have id 0. The pointer goes into the device list and ends with it.
const CConfigFileHandler::Module* CConfigFileHandler::FindModule(std::size_t device, int id) const {
  const Device* record = At(devices_, device);
  if (record == nullptr) return nullptr;
  for (const Module& module : record->modules)
    if (module.id == id) return &module;
  return nullptr;
}

std::u16string CConfigFileHandler::GetModuleFile(std::size_t device, int id) const {
  return Member(FindModule(device, id), &Module::file);
}

std::u16string CConfigFileHandler::GetModuleProductCode(std::size_t device, int id) const {
  return Member(FindModule(device, id), &Module::productCode);
}

std::u16string CConfigFileHandler::GetModuleExtraProperties(std::size_t device, int id) const {
  return Member(FindModule(device, id), &Module::extraProperties);
}

// 0 means either a clear bit or an unknown module.
int CConfigFileHandler::GetModuleSelectionBit(std::size_t device, int id, int n) const {
  const Module* module = FindModule(device, id);
  return module != nullptr ? BitOf(module->selectionBits, n) : 0;
}

int CConfigFileHandler::GetModuleFlagBit(std::size_t device, int id, int n) const {
  const Module* module = FindModule(device, id);
  return module != nullptr ? BitOf(module->choiceFlags, n) : 0;
}

int CConfigFileHandler::IsModuleOptional(std::size_t device, int id) const {
  const Module* module = FindModule(device, id);
  return module != nullptr && module->optional ? 1 : 0;
}

int CConfigFileHandler::GetModuleStyle(std::size_t device, int id) const {
  return Member(FindModule(device, id), &Module::style);
}

std::size_t CConfigFileHandler::GetModuleSettingActions(std::size_t device, int id,
                                                        std::vector<std::u16string>& lines) const {
  // Emptied first, so an unknown module gives no lines and not the caller's old ones.
  lines.clear();
  const Module* module = FindModule(device, id);
  if (module != nullptr) lines = module->settingActions;
  return lines.size();
}

bool CConfigFileHandler::GetIPAddress(CIPAddress& address) const {
  // Without a configured text the caller's address stays untouched.
  if (ipAddress_.empty()) return false;
  address.Parse(ipAddress_);
  return true;
}

std::u16string GetCurrentDirectoryPath() {
  std::error_code error;
  // The error_code overload does not throw; on failure the path is empty. The loop below also
  // turns the root "/" into an empty text, so that appending "/" and a file name gives one slash.
  std::string folder = std::filesystem::current_path(error).string();
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return platform::Utf8ToWide(folder);
}

std::u16string GetFilePrefix(const CConfigFileHandler& config) {
  return !config.GetVendorPrefix().empty() ? config.GetVendorPrefix() : u"qel";
}

// Prefers the nickname to the product name, the reverse of GetProductName, so a file that gives
// only one of them has it used for both.
std::u16string GetVendorName(const CConfigFileHandler& config) {
  if (!config.GetVendorNickName().empty()) return config.GetVendorNickName();
  if (!config.GetVendorProductName().empty()) return config.GetVendorProductName();
  return u"Tervane";
}

std::u16string GetProductName(const CConfigFileHandler& config) {
  if (!config.GetVendorProductName().empty()) return config.GetVendorProductName();
  if (!config.GetVendorNickName().empty()) return config.GetVendorNickName();
  return u"MF";
}

}  // namespace rollout
