/*
 * Reads a printer driver's INF file through the Windows profile functions and answers questions
 * about one model in it. ParseInf must run first: it stores the path and OS code, then follows the
 * chain from the Manufacturer section to the models section, the model's line, its install section
 * and its data section. The getters read from those stored sections, so before a parse they find
 * nothing. Values pass through ParseStringsSection, which replaces %name% placeholders, and
 * GetOSVerSectionName picks the section variant that suits the OS code.
 */
#include "parse_inf.h"

#include <algorithm>

#include "os_code.h"
#include "platform/ascii.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "qelpreg_log.h"

namespace qelpreg {
namespace {

constexpr std::size_t kFieldLimit = 259;
constexpr std::string_view kBlanks = " \t";

// Blanks go first, then each enclosing pair of quotes, so blanks inside the quotes survive. A lone
// quote is kept, since a pair needs two characters. Longer fields are cut to kFieldLimit without a
// message.
std::string TrimField(std::string_view text) {
  text = platform::AsciiTrim(text, kBlanks);
  while (text.size() > 1 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text.substr(0, kFieldLimit));
}

// Empty text does not count as digits, so a missing value never passes for a directory id.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string DriverDirectory() {
  WCHAR buffer[MAX_PATH] = {};
  DWORD needed = 0;
  // The size is passed in bytes, not characters, as the spooler expects. On failure the empty
  // result makes ParseStringsSection leave the placeholder as it stands.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), sizeof buffer, &needed))
    return {};
  return platform::WideToAnsi(buffer);
}

// The folder of a numeric directory id; empty for an id it does not know.
std::string DirectoryOfId(const std::string& name) {
  // Nine digits are at most 999999999, which fits an unsigned long, so std::stoul below cannot
  // throw for range; AllDigits has already ruled out text it could not convert.
  if (!AllDigits(name) || name.size() > 9) return {};
  const std::filesystem::path windows = platform::Root() / "Windows";
  switch (std::stoul(name)) {
    case 10:
    case 25:
      return windows.string();
    case 11:
    case 66002:
      return platform::KnownFolder(platform::Folder::System).string();
    case 20:
      return (windows / "Fonts").string();
    case 66000:
      return DriverDirectory();
  }
  return {};
}

// The search resumes behind the inserted text, so a value that contains its own placeholder cannot
// loop for ever. The text to replace must not be empty; the callers pass at least %x%.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Index -1 gives the key and 0 the first field after the equals sign. From "ACME" = Models,NTamd64
// it returns ACME for -1, Models for 0, NTamd64 for 1 and empty for 2, so a missing field and an
// empty one look the same. Commas split even inside quotes.
std::string InfField(const std::string& line, int index, bool withKey) {
  std::string_view rest(line);
  if (withKey) {
    const std::size_t equals = rest.find('=');
    const std::size_t comment = rest.find(';');
    // A semicolon ahead of the equals sign makes the whole line a comment; a later one stays part
    // of the fields.
    if (equals == std::string_view::npos || (comment != std::string_view::npos && comment < equals)) return {};
    if (index < 0) return TrimField(rest.substr(0, equals));
    rest.remove_prefix(equals + 1);
  } else if (index < 0) {
    return {};
  }
  for (int i = 0; i < index; ++i) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return {};
    rest.remove_prefix(comma + 1);
  }
  return TrimField(rest.substr(0, rest.find(',')));
}

// Separators inside quotes do not split. With a comma, a,"b,c",,d yields a then b,c then d, plus
// an empty part before d if keepEmpty is set. An unclosed quote swallows the rest of the text.
std::vector<std::string> SplitInfList(const std::string& text, char separator, bool keepEmpty) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  const auto finish = [&] {
    std::string part = std::string(platform::AsciiTrim(current));
    while (!part.empty() && part.front() == '"') part.erase(0, 1);
    while (!part.empty() && part.back() == '"') part.pop_back();
    if (keepEmpty || !part.empty()) parts.push_back(part);
    current.clear();
  };
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // Only the opening quote is stored. It shields leading blanks inside the quotes from the
      // trim in finish, which then strips it.
      if (quoted) current += c;
    } else if (c == separator && !quoted) {
      finish();
    } else {
      current += c;
    }
  }
  // The last part has no separator after it. With keepEmpty, empty text therefore still gives one
  // empty part.
  finish();
  return parts;
}

// Expands one level. Names are gathered from the original text before any replacement, so a
// placeholder brought in by a value is normally left for another call, which is why some callers
// run this twice. The Strings section wins over numeric directory ids, and a name found in neither
// stays in the text as %name%.
std::string CParseInf::ParseStringsSection(const std::string& text) const {
  if (text.empty()) return text;
  LogLine("CParseInf::ParseStringsSection src=%s", text.c_str());
  std::vector<std::string> names;
  for (std::size_t open = text.find('%'); open != std::string::npos;) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    // An empty name, as in %%, is skipped, so ReplaceAll is never asked to look for it.
    if (close > open + 1) names.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('%', close + 1);
  }
  std::string result = text;
  for (const std::string& name : names) {
    char value[4096] = "";
    GetPrivateProfileStringA("Strings", name.c_str(), "", value, sizeof value, infPath_.c_str());
    if (*value) {
      ReplaceAll(result, "%" + name + "%", value);
      continue;
    }
    const std::string folder = DirectoryOfId(name);
    if (!folder.empty()) {
      LogLine("CParseInf::ParseStringsSection strDir=%s", folder.c_str());
      ReplaceAll(result, "%" + name + "%", folder);
    } else {
      LogLine("CParseInf::ParseStringsSection not found str=%s", name.c_str());
    }
  }
  LogLine("CParseInf::ParseStringsSection dst=%s", result.c_str());
  return result;
}

// The section arrives as NUL-separated lines, and the returned length leaves out the final NUL. A
// missing section has length 0 and gives an empty list. Pass false for substitute to get the lines
// with their placeholders intact.
std::vector<std::string> CParseInf::GetSectionEntries(const std::string& section, bool substitute) const {
  LogLine("CParseInf::GetSectionEntries [%s]", section.c_str());
  std::string buffer(32767, '\0');
  const DWORD length =
      GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), infPath_.c_str());
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < length;) {
    const std::size_t end = std::min<std::size_t>(buffer.find('\0', start), length);
    if (end > start) {
      const std::string line = buffer.substr(start, end - start);
      LogLine("CParseInf::GetSectionEntries %s", line.c_str());
      lines.push_back(substitute ? ParseStringsSection(line) : line);
    }
    start = end + 1;
  }
  return lines;
}

// Candidates run from the most specific to the plain name, and the first section with content
// wins. For base ACME, code 0xA10 tries ACME.NTamd64.6.0, ACME.NTamd64, then ACME; 0x208 tries
// ACME.NTx86.5.1, ACME.NTx86, ACME.NT, then ACME. A 9x code tries only ACME. On failure the output
// argument is left unchanged.
bool CParseInf::GetOSVerSectionName(const std::string& base, std::string& decorated) const {
  LogLine("CParseInf::GetOSVerSectionName pszSrc=%s, OSVer=0x%08x", base.c_str(), osCode_);
  std::vector<std::string> candidates;
  if (osCode_ & 0x800) {
    if (Has(osCode_, 0xA10) || Has(osCode_, 0xE10)) candidates.push_back(base + ".NTamd64.6.0");
    candidates.push_back(base + ".NTamd64");
  } else if (osCode_ & 0x200) {
    if (Has(osCode_, 0x208)) candidates.push_back(base + ".NTx86.5.1");
    if (Has(osCode_, 0x210) || Has(osCode_, 0x610)) candidates.push_back(base + ".NTx86.6.0");
    candidates.push_back(base + ".NTx86");
    candidates.push_back(base + ".NT");
  }
  candidates.push_back(base);
  for (const std::string& candidate : candidates) {
    // Four bytes are enough: a truncated read still returns a count above zero, and only that is
    // tested.
    char probe[4] = "";
    if (GetPrivateProfileSectionA(candidate.c_str(), probe, sizeof probe, infPath_.c_str()) > 0) {
      decorated = candidate;
      LogLine("CParseInf::GetOSVerSectionName [%s]", decorated.c_str());
      return true;
    }
  }
  Log().Error("CParseInf::GetOSVerSectionName", "Not Section");
  return false;
}

std::string CParseInf::GetPrivateProfileStringParse(const std::string& section, const std::string& key,
                                                    const std::string& fallback) const {
  LogLine("CParseInf::GetPrivateProfileStringParse pszSection=%s, pszKey=%s, pszDefault=%s", section.c_str(),
          key.c_str(), fallback.c_str());
  // With no section or key the result is empty, not the fallback. Getters called before a
  // successful parse can end here.
  if (section.empty() || key.empty()) return {};
  char value[4096] = "";
  GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), value, sizeof value, infPath_.c_str());
  const std::string result = ParseStringsSection(value);
  LogLine("CParseInf::GetPrivateProfileStringParse ret=%s", result.c_str());
  return result;
}

// An empty key takes the section's first entry. Otherwise keys are compared without regard to case
// and after expansion, so the caller passes the displayed name and not the %name% form.
bool CParseInf::GetEntry(const std::string& section, const std::string& key, std::string& line) const {
  LogLine("CParseInf::GetEntry pszSection=%s, pszKey=%s", section.c_str(), key.c_str());
  for (const std::string& entry : GetSectionEntries(section, true)) {
    if (key.empty() || platform::AsciiEqualsNoCase(InfField(entry, -1), key)) {
      line = entry;
      LogLine("CParseInf::GetEntry ret=%s", line.c_str());
      return true;
    }
  }
  return false;
}

bool CParseInf::ParseInf(const std::string& infPath, DWORD osCode, const std::string& modelName) {
  manufacturerLine_.clear();
  modelLine_.clear();
  installSection_.clear();
  dataSection_.clear();
  // The path and OS code must be stored before the first read, since the helpers below take both
  // from the members.
  infPath_ = infPath;
  osCode_ = osCode;
  const std::vector<std::string> manufacturers = GetSectionEntries("Manufacturer", true);
  if (manufacturers.empty()) {
    Log().Error("CParseInf::ParseInf", "Not Manufacturer Section");
    return false;
  }
  for (const std::string& manufacturer : manufacturers) {
    std::string models;
    // A manufacturer without a usable models section is skipped, not treated as an error; the
    // search ends at the first one that lists the model.
    if (!GetOSVerSectionName(InfField(manufacturer, 0), models)) continue;
    if (GetEntry(models, modelName, modelLine_)) {
      manufacturerLine_ = manufacturer;
      break;
    }
  }
  if (modelLine_.empty()) {
    Log().Error("CParseInf::ParseInf", "Not Models Entry");
    return false;
  }
  LogLine("CParseInf::ParseInf Manufacturer   = %s", manufacturerLine_.c_str());
  LogLine("CParseInf::ParseInf Models         = %s", modelLine_.c_str());
  if (!GetOSVerSectionName(InfField(modelLine_, 0), installSection_)) {
    Log().Error("CParseInf::ParseInf", "Not Install Section");
    return false;
  }
  LogLine("CParseInf::ParseInf InstallSection = [%s]", installSection_.c_str());
  const std::string data = GetPrivateProfileStringParse(installSection_, "DataSection");
  // Without a DataSection key the install section itself names the driver files. The second
  // expansion resolves placeholders that came in through a Strings value.
  dataSection_ = data.empty() ? installSection_ : ParseStringsSection(data);
  LogLine("CParseInf::ParseInf DataSection    = [%s]", dataSection_.c_str());
  for (const std::string& entry :
       SplitInfList(GetPrivateProfileStringParse(installSection_, "CopyFiles"), ',', false)) {
    std::string destination;
    // An entry starting with @ names a single file, not a section, so it has no key of its own in
    // DestinationDirs and uses DefaultDestDir. SplitInfList dropped empty entries, so front is
    // valid.
    if (entry.front() != '@') destination = GetPrivateProfileStringParse("DestinationDirs", entry);
    if (destination.empty()) destination = GetPrivateProfileStringParse("DestinationDirs", "DefaultDestDir");
    // Only a bare directory id is accepted: 66000 passes, while "66000,sub" fails the whole parse.
    // No destination at all is allowed. The members filled so far keep their values after this
    // failure.
    if (!destination.empty() && !AllDigits(destination)) {
      LogLine("CParseInf::ParseInf DependentFiles Error Key=%s", entry.c_str());
      return false;
    }
  }
  return !GetDriverFile().empty();
}

std::string CParseInf::GetManufacturerName() const {
  // The key side of the line is the name, already expanded when ParseInf read the section.
  const std::string name = InfField(manufacturerLine_, -1);
  LogLine("CParseInf::GetManufacturerName ret=%s", name.c_str());
  return name;
}

std::string CParseInf::GetDriverName() const {
  const std::string name = InfField(modelLine_, -1);
  LogLine("CParseInf::GetDriverName ret=%s", name.c_str());
  return name;
}

std::string CParseInf::GetDriverFile() const {
  const std::string file = GetPrivateProfileStringParse(dataSection_, "DriverFile");
  LogLine("CParseInf::GetDriverFile ret=%s", file.c_str());
  return file;
}

std::string CParseInf::GetConfigFile() const {
  const std::string file = GetPrivateProfileStringParse(dataSection_, "ConfigFile");
  LogLine("CParseInf::GetConfigFile ret=%s", file.c_str());
  return file;
}

std::string CParseInf::GetHelpFile() const {
  const std::string file = GetPrivateProfileStringParse(dataSection_, "HelpFile");
  LogLine("CParseInf::GetHelpFile ret=%s", file.c_str());
  return file;
}

std::string CParseInf::GetDataFile() const {
  const std::string file = GetPrivateProfileStringParse(dataSection_, "DataFile");
  LogLine("CParseInf::GetDataFile ret=%s", file.c_str());
  return file;
}

// The install section takes precedence; the data section is asked only when the first value is
// empty.
std::string CParseInf::InstallOrData(const char* key) const {
  std::string value = GetPrivateProfileStringParse(installSection_, key);
  if (value.empty()) value = GetPrivateProfileStringParse(dataSection_, key);
  return value;
}

bool CParseInf::GetLanguageMonitor(std::string& name, std::string& dll) const {
  const std::string value = InstallOrData("LanguageMonitor");
  // The value has already lost its key, so fields are split without one: "Mon,mon.dll" gives Mon
  // and mon.dll. Both outputs are written even when the method returns false.
  name = InfField(value, 0, false);
  dll = InfField(value, 1, false);
  if (!value.empty()) LogLine("CParseInf::GetLanguageMonitor Name=%s, DLL=%s", name.c_str(), dll.c_str());
  return !name.empty() && !dll.empty();
}

std::string CParseInf::GetLanguageMonitorName() const {
  // Unlike GetLanguageMonitor, this returns a name even if no DLL follows it.
  const std::string name = InfField(InstallOrData("LanguageMonitor"), 0, false);
  LogLine("CParseInf::GetLanguageMonitorName ret=%s", name.c_str());
  return name;
}

std::vector<std::string> CParseInf::GetAddReg() const {
  const auto sections = SplitInfList(GetPrivateProfileStringParse(installSection_, "AddReg"), ',', false);
  LogLine("CParseInf::GetAddReg ret=%d", static_cast<int>(sections.size()));
  return sections;
}

// Joins lines that end in a backslash with their successor: "HKR,,A,\" followed by "1" becomes
// "HKR,,A,1".
std::vector<std::string> CParseInf::GetAddRegData(const std::string& section) const {
  const std::vector<std::string> lines = GetSectionEntries(section, true);
  if (lines.empty()) {
    LogLine("CParseInf::GetAddRegData Section Data Not Found.");
    return {};
  }
  std::vector<std::string> logical;
  std::string pending;
  for (const std::string& line : lines) {
    // Reading back is valid because GetSectionEntries skips empty lines and expansion only inserts
    // non-empty values.
    if (line.back() == '\\') {
      pending += line.substr(0, line.size() - 1);
    } else {
      pending += line;
      // Expanded again after joining, because a placeholder split over two lines is complete only
      // now.
      logical.push_back(ParseStringsSection(pending));
      pending.clear();
    }
  }
  LogLine("CParseInf::GetAddRegData ret=%d", static_cast<int>(logical.size()));
  return logical;
}

std::string CParseInf::GetDefaultDataType() const {
  const std::string type = InstallOrData("DefaultDataType");
  LogLine("CParseInf::GetDefaultDataType ret=%s", type.c_str());
  return type;
}

// On 9x each non-empty entry counts as dependent files. Elsewhere its destination must be exactly
// 66000, the printer driver directory; the comparison is on text, so a subfolder suffix or a
// leading zero fails.
bool CParseInf::IsDependentFiles(const std::string& entry) const {
  if (entry.empty()) {
    LogLine("CParseInf::IsDependentFiles pszKeyDestinationDirs is NULL ret=%d", 0);
    return false;
  }
  LogLine("CParseInf::IsDependentFiles pszKeyDestinationDirs=%s", entry.c_str());
  bool result = Is9x(osCode_);
  if (!result) {
    std::string destination;
    if (entry.front() != '@') destination = GetPrivateProfileStringParse("DestinationDirs", entry);
    if (destination.empty()) destination = GetPrivateProfileStringParse("DestinationDirs", "DefaultDestDir");
    LogLine("CParseInf::IsDependentFiles strDependentDir=%s", destination.c_str());
    result = AllDigits(destination) && destination == "66000";
  }
  LogLine("CParseInf::IsDependentFiles ret=%d", result ? 1 : 0);
  return result;
}

// Builds a list in which a NUL ends each name and one more ends the list: @a.dll plus a section
// holding b.dll and c.dll gives 19 characters. True with an empty list means CopyFiles exists but
// none of its entries qualified.
bool CParseInf::GetDependentFiles(std::string& list) const {
  list.clear();
  const auto entries = SplitInfList(GetPrivateProfileStringParse(installSection_, "CopyFiles"), ',', false);
  if (entries.empty()) {
    LogLine("CParseInf::GetDependentFiles not found CopyFiles ret=%d", 0);
    return false;
  }
  for (const std::string& entry : entries) {
    LogLine("CParseInf::GetDependentFiles Param=%s", entry.c_str());
    if (!IsDependentFiles(entry)) continue;
    if (entry.front() == '@') {
      list += entry.substr(1) + '\0';
    } else {
      // Section lines are copied whole and unexpanded; the NUL is added as a character, since a
      // string literal would append nothing.
      for (const std::string& line : GetSectionEntries(entry, false)) list += line + '\0';
    }
    LogLine("CParseInf::GetDependentFiles dwRead=%d", static_cast<int>(list.size()));
    // Checked after each entry, before the closing NUL is added. Going over the limit discards the
    // whole list instead of returning a shortened one.
    if (list.size() > 32767) {
      LogLine("CParseInf::GetDependentFiles ReadSize 32KB Over dwRead=%d", static_cast<int>(list.size()));
      list.clear();
      return false;
    }
  }
  if (!list.empty()) list += '\0';
  LogLine("CParseInf::GetDependentFiles ret=%d, dwRead=%d", 1, static_cast<int>(list.size()));
  return true;
}

}  // namespace qelpreg
