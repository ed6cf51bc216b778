/*
 * Reads INF setup files and acts on their printer driver entries. Loading splits the text into
 * sections of raw lines; fields, keys and %name% strings are worked out on each request, so the
 * string section may stand anywhere in the file. The model searches go from the manufacturer list
 * to a models section and, for a full description, on to the install section. That description
 * names the registry sections, which a caller can then have applied one at a time. Section names
 * and keys are compared without regard to case.
 */
#include "platform/inf_file.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/registry_key.h"
#include "platform/text.h"

namespace platform {
namespace {

// Splits at commas outside quotes; each field trimmed. Quotes group and are dropped; a doubled
// quote inside quotes is one quote.
std::vector<std::string> SplitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Must be tested before the single quote, or a doubled one would close and reopen the group.
    // For example, "a ""b"", c",d gives the two fields a "b", c and d.
    if (c == '"' && quoted && i + 1 < text.size() && text[i + 1] == '"') {
      current += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back(AsciiTrim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // The last field has no comma after it. This also means that even empty text yields one field,
  // so callers may use front().
  fields.emplace_back(AsciiTrim(current));
  return fields;
}

// The position of the first '=' outside quotes, or npos.
std::size_t EqualsAt(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A doubled quote flips the state twice and so leaves it as it was.
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '=' && !quoted) return i;
  }
  return std::string_view::npos;
}

std::string WithDecoration(std::string_view base, std::string_view decoration) {
  return std::string(base) + "." + std::string(decoration);
}

// "0x" numbers hexadecimal, others decimal.
unsigned long ParseNumber(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // "0x10" is 16 and "10" is ten; text that is no number gives 0.
  return std::strtoul(text.c_str() + (hex ? 2 : 0), nullptr, hex ? 16 : 10);
}

// The decoration of install and models sections for the drivers of `environment`.
std::string EnvironmentDecoration(std::u16string_view environment) {
  // Any other environment gets an empty decoration, which leads to the undecorated sections.
  return environment == u"Windows x64" ? "NTamd64" : environment == u"Windows NT x86" ? "NTx86" : "";
}

// The models section of a manufacturer line: decorated when the line names the decoration.
std::string ModelsSection(const InfLine& manufacturer, const std::string& decoration) {
  // Needs at least one field, which both callers check. With "Acme,NTx86,NTamd64" and the
  // decoration NTamd64 the result is "Acme.NTamd64"; if the line does not list it, the result is
  // "Acme".
  std::string section = manufacturer.fields[0];
  for (std::size_t i = 1; i < manufacturer.fields.size(); ++i)
    if (!decoration.empty() && AsciiEqualsNoCase(manufacturer.fields[i], decoration))
      section = WithDecoration(section, decoration);
  return section;
}

}  // namespace

bool InfFile::Load(const std::filesystem::path& path) {
  // Cleared before reading, so a failed load leaves no sections of an earlier file.
  sections_.clear();
  std::string text;
  if (ReadWholeFile(path, text)) {
    // Every read failure is reported as a missing file, whatever its cause.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  Section* current = nullptr;
  // Collects the parts of a logical line that is continued with backslashes.
  std::string pending;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comments end the line outside quotes.
    bool quoted = false;
    // Runs before the backslash test, so a line can continue even with a comment after its
    // backslash. The quote state starts anew on each physical line.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == ';' && !quoted) {
        line.resize(i);
        break;
      }
    }
    std::string trimmed(AsciiTrim(line));
    if (!trimmed.empty() && trimmed.back() == '\\') {
      trimmed.pop_back();
      pending += trimmed;
      continue;
    }
    // Both parts are trimmed, so text joined over a line break has no blank at the seam unless one
    // stood before the backslash.
    trimmed = pending + trimmed;
    pending.clear();
    if (trimmed.empty()) continue;
    if (trimmed.front() == '[') {
      const std::size_t close = trimmed.find(']');
      // For "[Strings]" the bracket is at 8 and seven characters are taken from position 1.
      // Without a closing bracket the rest of the line is the name.
      sections_.push_back(
          {std::string(AsciiTrim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1))), {}});
      // Set again after every push, as growing the list may move the sections. Lines before the
      // first header have no section and are dropped.
      current = &sections_.back();
    } else if (current) {
      current->lines.push_back(trimmed);
    }
  }
  return true;
}

const InfFile::Section* InfFile::Find(std::string_view name) const {
  // When a name occurs twice, the first section wins and the later one is not reached.
  for (const Section& section : sections_)
    if (AsciiEqualsNoCase(section.name, name)) return &section;
  return nullptr;
}

bool InfFile::HasSection(std::string_view section) const { return Find(section) != nullptr; }

std::string InfFile::Substitute(std::string_view text) const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without a partner stays as plain text.
    const std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += text[i];
      continue;
    }
    const std::string_view key = text.substr(i + 1, close - i - 1);
    // Two percent signs in a row stand for one.
    if (key.empty()) {
      out += '%';
    } else {
      std::string value;
      if (const Section* strings = Find("Strings"))
        for (const std::string& line : strings->lines) {
          const std::size_t equals = EqualsAt(line);
          if (equals != std::string::npos && AsciiEqualsNoCase(AsciiTrim(line.substr(0, equals)), key)) {
            // Quotes are dropped and only the first field counts, so a text with a comma must be
            // quoted. The value is not searched for further %name% marks.
            value = SplitFields(line.substr(equals + 1)).front();
            break;
          }
        }
      // A name that is not defined is replaced by nothing.
      out += value;
    }
    // The loop's own step then moves past the closing percent sign.
    i = close;
  }
  return out;
}

std::vector<InfLine> InfFile::Lines(std::string_view section) const {
  std::vector<InfLine> lines;
  const Section* found = Find(section);
  // A missing section reads like an empty one; HasSection tells them apart.
  if (!found) return lines;
  for (const std::string& text : found->lines) {
    InfLine line;
    const std::size_t equals = EqualsAt(text);
    if (equals != std::string::npos) line.key = Substitute(SplitFields(text.substr(0, equals)).front());
    // Fields are split before strings are put in, so a comma inside a substituted text does not
    // make a new field. A line without '=' keeps an empty key and becomes all fields.
    for (const std::string& field : SplitFields(equals == std::string::npos ? text : text.substr(equals + 1)))
      line.fields.push_back(Substitute(field));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string InfFile::Value(std::string_view section, std::string_view key) const {
  // The first line with the key wins. An absent key and an empty value both give an empty string.
  for (const InfLine& line : Lines(section))
    if (AsciiEqualsNoCase(line.key, key)) return line.fields.empty() ? std::string() : line.fields.front();
  return {};
}

std::optional<InfPrinterModel> ReadInfPrinterModel(const InfFile& inf, std::string_view model,
                                                   std::u16string_view environment) {
  const std::string decoration = EnvironmentDecoration(environment);
  for (const InfLine& manufacturer : inf.Lines("Manufacturer")) {
    if (manufacturer.fields.empty()) continue;
    for (const InfLine& line : inf.Lines(ModelsSection(manufacturer, decoration))) {
      // The key is the model name after substitution, and the first field names its install
      // section.
      if (!AsciiEqualsNoCase(line.key, model) || line.fields.empty()) continue;
      std::string install = line.fields[0];
      // The most specific install section wins: for "INST" on x64 that is "INST.NTamd64", then
      // "INST.NT", then "INST" itself.
      for (const std::string& suffix : {decoration, std::string("NT")}) {
        if (!suffix.empty() && inf.HasSection(WithDecoration(line.fields[0], suffix))) {
          install = WithDecoration(line.fields[0], suffix);
          break;
        }
      }
      InfPrinterModel result;
      result.driverName = line.key;
      const std::string data = inf.Value(install, "DataSection");
      // The install section takes precedence, and the data section fills in only what it leaves
      // empty.
      const auto value = [&](const char* key) {
        std::string text = inf.Value(install, key);
        return text.empty() && !data.empty() ? inf.Value(data, key) : text;
      };
      result.driverFile = value("DriverFile");
      result.configFile = value("ConfigFile");
      result.dataFile = value("DataFile");
      result.helpFile = value("HelpFile");
      result.defaultDataType = value("DefaultDataType");
      // Walks the lines instead of using Value, because these keys may occur more than once and
      // each occurrence adds to the lists.
      for (const InfLine& entry : inf.Lines(install)) {
        if (AsciiEqualsNoCase(entry.key, "CopyFiles")) {
          for (const std::string& item : entry.fields) {
            if (item.empty()) continue;
            // With '@' the rest is a file name itself; otherwise the item names a section that
            // lists files.
            if (item.front() == '@') {
              result.files.push_back(item.substr(1));
              continue;
            }
            for (const InfLine& file : inf.Lines(item))
              if (!file.fields.empty() && !file.fields[0].empty())
                result.files.push_back(file.key.empty() ? file.fields[0] : file.key);
          }
        } else if (AsciiEqualsNoCase(entry.key, "AddReg")) {
          for (const std::string& section : entry.fields)
            if (!section.empty()) result.addRegSections.push_back(section);
        } else if (AsciiEqualsNoCase(entry.key, "LanguageMonitor") && !entry.fields.empty()) {
          // "name,dll", usually quoted as one field.
          std::vector<std::string> parts = entry.fields;
          if (parts.size() == 1) {
            // A quoted "name,dll" arrives as one field with the comma still in it, so it is split
            // here. Unquoted, it is already two fields.
            const std::size_t comma = parts[0].find(',');
            if (comma != std::string::npos)
              parts = {std::string(AsciiTrim(parts[0].substr(0, comma))),
                       std::string(AsciiTrim(parts[0].substr(comma + 1)))};
          }
          // A repeated entry overwrites the name, so the last one counts. Without a second part
          // the DLL is left as it was.
          result.monitorName = parts[0];
          if (parts.size() > 1) result.monitorDll = parts[1];
        }
      }
      return result;
    }
  }
  // No manufacturer's section lists the model for this environment.
  return std::nullopt;
}

std::optional<std::string> FindInfModelForHardwareId(const InfFile& inf, std::string_view hardwareId,
                                                     std::u16string_view environment) {
  // An empty id would otherwise match any empty field.
  if (hardwareId.empty()) return std::nullopt;
  const std::string decoration = EnvironmentDecoration(environment);
  for (const InfLine& manufacturer : inf.Lines("Manufacturer")) {
    if (manufacturer.fields.empty()) continue;
    for (const InfLine& line : inf.Lines(ModelsSection(manufacturer, decoration))) {
      if (line.key.empty()) continue;
      // After the install section: the hardware id, then compatible ids.
      for (std::size_t i = 1; i < line.fields.size(); ++i)
        if (AsciiEqualsNoCase(line.fields[i], hardwareId)) return line.key;
    }
  }
  return std::nullopt;
}

// Returns 0 or the first error. Lines applied before a failing one are not undone.
DWORD ApplyInfAddReg(const InfFile& inf, std::string_view section) {
  constexpr unsigned long kBinary = 0x1, kNoClobber = 0x2, kKeyOnly = 0x10, kTypeMask = 0xFFFF0000;
  for (const InfLine& line : inf.Lines(section)) {
    // The fields are root, subkey, value name, flags and data. Without the first two there is no
    // key to create, so the line is skipped.
    if (line.fields.size() < 2) continue;
    const std::string& rootName = line.fields[0];
    const HKEY root = AsciiEqualsNoCase(rootName, "HKLM")   ? HKEY_LOCAL_MACHINE
                      : AsciiEqualsNoCase(rootName, "HKCU") ? HKEY_CURRENT_USER
                      : AsciiEqualsNoCase(rootName, "HKCR") ? HKEY_CLASSES_ROOT
                      : AsciiEqualsNoCase(rootName, "HKU")  ? HKEY_USERS
                                                            : nullptr;
    if (!root) return ERROR_INVALID_DATA;
    RegistryKey key;
    // The key is created even when the line then writes no value.
    if (const LONG error = key.Create(root, AnsiToWide(line.fields[1]))) return static_cast<DWORD>(error);
    const unsigned long flags = line.fields.size() > 3 ? ParseNumber(line.fields[3]) : 0;
    if (flags & kKeyOnly) continue;
    const std::u16string name = AnsiToWide(line.fields.size() > 2 ? line.fields[2] : "");
    DWORD existing = 0;
    // Only "not found" lets the write go on. Any other result, such as a failed read of a value of
    // another type, leaves what is there.
    if ((flags & kNoClobber) && key.ReadDword(name.c_str(), existing) != ERROR_FILE_NOT_FOUND) continue;
    // The high word: with the binary bit 0 binary, 1 DWORD, 2 none, else that type; without it
    // 0 text, 1 multi-text, 2 expandable text.
    const DWORD high = (flags & kTypeMask) >> 16;
    LONG error = 0;
    // Exactly five fields means one number: flags 0x00010001 and data 5 store the DWORD 5. Given
    // as four bytes, 05,00,00,00, the line has eight fields and takes the next branch.
    if ((flags & kBinary) && high == 1 && line.fields.size() == 5) {
      error = key.WriteDword(name.c_str(), static_cast<DWORD>(ParseNumber(line.fields[4])));
    } else if (flags & kBinary) {
      // Each data field is one byte in hexadecimal, with or without "0x".
      std::string bytes;
      for (std::size_t i = 4; i < line.fields.size(); ++i)
        bytes += static_cast<char>(std::strtoul(line.fields[i].c_str(), nullptr, 16));
      const DWORD type = high == 0 ? REG_BINARY : high == 1 ? REG_DWORD : high == 2 ? REG_NONE : high;
      error = key.WriteValue(name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
    } else if (high == 0) {
      error = key.WriteString(name.c_str(), AnsiToWide(line.fields.size() > 4 ? line.fields[4] : ""));
    } else {
      std::u16string data;
      // Multi-text takes every remaining field, expandable text only the first; each gets its own
      // terminator.
      for (std::size_t i = 4; i < line.fields.size() && (i == 4 || high == 1); ++i)
        data += AnsiToWide(line.fields[i]) + u'\0';
      // Multi-text ends with an additional terminator, so "a" and "b" are stored as a, NUL, b,
      // NUL, NUL.
      if (high == 1) data.push_back(u'\0');
      error = key.WriteValue(name.c_str(), high == 1 ? REG_MULTI_SZ : REG_EXPAND_SZ, data.data(),
                             static_cast<DWORD>(data.size() * sizeof(char16_t)));
    }
    if (error) return static_cast<DWORD>(error);
  }
  return 0;
}

}  // namespace platform
