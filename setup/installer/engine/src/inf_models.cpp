/*
 * Collects printer and scanner model names, with their hardware IDs if wanted, from driver INF
 * files. AppendInfModels() decides which kinds of INF apply to a module and asks the finder for
 * their paths; each file is then opened as an InfFile and its models are appended to the caller's
 * lists. InfFile takes the manufacturer line, picks the models section whose decoration suits the
 * running Windows, and reads names and IDs from that section. Its queries give empty results until
 * Open() has succeeded.
 */
#include "rollout/inf_models.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/ascii.h"
#include "platform/version.h"

namespace rollout {
namespace {

constexpr unsigned kKindPrinter = 0x0001;
constexpr unsigned kKindScanner = 0x0002;
constexpr unsigned kKindFax = 0x0004;
// The code that OSFolderTable gives to Windows Server 2008.
constexpr DWORD kNT6Server = 0x610;
constexpr int kSheetcast = 17;

bool SameText(const std::string& a, const std::string& b) { return platform::AsciiEqualsNoCase(a, b); }

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) text += ',';
    text += fields[i];
  }
  return text;
}

// Empty items between commas are kept, so "a,,b" gives three items; only an empty text gives none.
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    items.emplace_back(platform::AsciiTrim(item));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace

// Splits a decoration such as "NTamd64.6.0" into platform "NT", architecture "amd64" and version
// "6.0". Plain "NT" leaves the other two empty, which GetModelsSection() reads as fitting any
// value.
InfDecoration ParseInfDecoration(const std::string& item) {
  InfDecoration decoration;
  if (item.find("NT") == std::string::npos) return decoration;
  decoration.platform = "NT";
  for (const char* architecture : {"x86", "amd64", "ia64"}) {
    const std::size_t at = item.find(architecture);
    if (at == std::string::npos) continue;
    decoration.architecture = architecture;
    // The search for the version starts behind the architecture, or the digits of "x86" would be
    // taken for it: "NTx86.5.1" gives "5.1".
    const std::size_t after = at + decoration.architecture.size();
    const auto digit = std::find_if(item.begin() + static_cast<std::ptrdiff_t>(after), item.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    decoration.version.assign(digit, item.end());
    break;
  }
  return decoration;
}

bool RunningInfDecoration(InfDecoration& running) {
  OSVERSIONINFOW info{};
  // GetVersionExW fails unless the structure's size is filled in first.
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return false;
  OSCode os;
  GetOSCode(os);
  running = {};
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) running.platform = "NT";
  switch (os.processor) {
    case 1:
      running.architecture = "x86";
      break;
    case 2:
      running.architecture = "amd64";
      break;
    case 3:
      running.architecture = "ia64";
      break;
    default:
      break;
  }
  char version[32];
  // The version is compared as text with the INF's, so it needs the same major.minor form, such as
  // "5.1" for Windows XP.
  std::snprintf(version, sizeof version, "%u.%u", static_cast<unsigned>(info.dwMajorVersion),
                static_cast<unsigned>(info.dwMinorVersion));
  running.version = version;
  return true;
}

HRESULT InfFile::Open(const char* file, const char* setupClass) {
  Close();
  if (!file) return E_POINTER;
  path_ = file;
  const bool loaded = inf_.Load(path_);
  // A null class accepts any INF. A file of the wrong class is treated like one that did not load,
  // and the object stays closed.
  if (!loaded || (setupClass && !SameText(inf_.Value("Version", "Class"), setupClass))) {
    inf_ = {};
    path_.clear();
    return E_HANDLE;
  }
  open_ = true;
  return S_OK;
}

void InfFile::Close() {
  if (!open_) return;
  inf_ = {};
  open_ = false;
}

std::string InfFile::GetManufacturerText() const {
  if (!open_) return {};
  const std::vector<platform::InfLine> lines = inf_.Lines("Manufacturer");
  if (lines.empty()) return {};
  // Only the first manufacturer line is used. Its fields are joined again with commas, and
  // GetModelsSection() splits them.
  return JoinFields(lines.front().fields);
}

std::string InfFile::GetModelsSection() const {
  InfDecoration running;
  return GetModelsSection(RunningInfDecoration(running) ? &running : nullptr);
}

std::string InfFile::GetModelsSection(const InfDecoration* running) const {
  const std::vector<std::string> items = SplitItems(GetManufacturerText());
  if (items.empty()) return {};
  const std::string& base = items.front();
  // With no decorations, or when the running system is unknown, the undecorated section is the
  // only choice.
  if (items.size() == 1 || !running) return base;
  const std::string* choice = nullptr;
  // An exact match ends the search. Otherwise an item counts if its first differing part is empty,
  // and the last such item wins. For "Maker,NTx86.5.1,NTamd64" on 64-bit Windows 6.1, the first
  // decoration fails on the architecture and the second has no version, so the result is
  // "Maker.NTamd64".
  for (std::size_t i = 1; i < items.size(); ++i) {
    const InfDecoration item = ParseInfDecoration(items[i]);
    if (!SameText(item.platform, running->platform)) {
      if (item.platform.empty()) choice = &items[i];
    } else if (!SameText(item.architecture, running->architecture)) {
      if (item.architecture.empty()) choice = &items[i];
    } else if (!SameText(item.version, running->version)) {
      if (item.version.empty()) choice = &items[i];
    } else {
      choice = &items[i];
      break;
    }
  }
  return choice ? base + "." + *choice : base;
}

int InfFile::GetModelNames(std::vector<std::string>& names) const {
  const std::string section = GetModelsSection();
  if (section.empty()) return 0;
  int appended = 0;
  for (const platform::InfLine& line : inf_.Lines(section)) {
    // Names already in the list are skipped, including those from an earlier INF, so the count
    // covers new names only.
    if (line.key.empty() || std::find(names.begin(), names.end(), line.key) != names.end()) continue;
    names.push_back(line.key);
    ++appended;
  }
  return appended;
}

std::string InfFile::GetHardwareId(const std::string& model) const {
  const std::string section = GetModelsSection();
  if (section.empty()) return {};
  for (const platform::InfLine& line : inf_.Lines(section)) {
    if (line.key != model) continue;
    const std::string text = JoinFields(line.fields);
    // A USBPRINT ID is preferred to a USB one. The ID runs to the next comma or line end. A line
    // with neither is passed over, as the same model may appear again with an ID.
    std::size_t at = text.find("USBPRINT\\");
    if (at == std::string::npos) at = text.find("USB\\");
    if (at == std::string::npos) continue;
    const std::size_t end = text.find_first_of(",\r\n", at);
    std::string id = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!id.empty()) return id;
  }
  return {};
}

namespace {

int AppendFromInf(const std::string& path, const char* setupClass, std::vector<std::string>& names,
                  std::vector<std::string>* hardwareIds) {
  if (path.empty()) return 0;
  InfFile inf;
  if (inf.Open(path.c_str(), setupClass) != S_OK) return 0;
  const std::size_t first = names.size();
  const int appended = inf.GetModelNames(names);
  // One ID is added for each new name, empty if none was found, so both lists stay parallel as
  // long as the caller passes them in with equal lengths.
  if (hardwareIds)
    for (std::size_t i = first; i < names.size(); ++i) hardwareIds->push_back(inf.GetHardwareId(names[i]));
  return appended;
}

}  // namespace

int AppendInfModels(const InfModuleRow& row, const InfFinder& find, DWORD osCode, std::vector<std::string>& names,
                    std::vector<std::string>* hardwareIds) {
  int appended = 0;
  // Printer and fax models come from the same INF, so a module with both kinds is read once.
  if (row.kind & (kKindPrinter | kKindFax)) {
    const char* subfolder = row.id == kSheetcast ? "Printer" : row.subkey;
    appended += AppendFromInf(find(row.key, "Printer", subfolder), "Printer", names, hardwareIds);
  }
  // Scanner INFs are left out on Server 2008. The 64-bit flag is removed so that both editions
  // match the code.
  if ((osCode & ~kOSCode64Bit) != kNT6Server && (row.kind & kKindScanner))
    appended += AppendFromInf(find(row.key, "Image", nullptr), "Image", names, hardwareIds);
  return appended;
}

}  // namespace rollout
