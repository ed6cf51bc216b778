#pragma once

// INF files read by the Windows rules, for the system's own installers (printui). Section names
// match without case; ';' starts a comment outside quotes; a line ending in '\' goes on in the
// next; %key% is replaced from [Strings] ("%%" is a '%'); fields are split at commas outside
// quotes and trimmed; quotes group and are dropped ("" inside quotes is one quote).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

struct InfLine {
  std::string key;                  // empty for a line without '='
  std::vector<std::string> fields;  // the values after '=', or the whole line's fields
};

class PLATFORM_API InfFile {
 public:
  // False with the last error set when the file cannot be read.
  bool Load(const std::filesystem::path& path);
  bool HasSection(std::string_view section) const;
  std::vector<InfLine> Lines(std::string_view section) const;
  // The first field of `key` in `section` (key without case); empty when absent.
  std::string Value(std::string_view section, std::string_view key) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;  // raw text, comments and continuations handled
  };
  const Section* Find(std::string_view name) const;
  std::string Substitute(std::string_view text) const;
  std::vector<Section> sections_;
};

// A printer driver model of an INF, as printui installs it.
struct InfPrinterModel {
  std::string driverName;
  std::string driverFile, configFile, dataFile, helpFile, defaultDataType;
  std::string monitorName, monitorDll;
  std::vector<std::string> files;  // every file the install section copies
  std::vector<std::string> addRegSections;
};

// The model `model` (without case) of the INF's manufacturers, its install section decorated for
// `environment` ("Windows x64": .NTamd64, "Windows NT x86": .NTx86, both then .NT and plain).
// nullopt when the INF has no such model.
PLATFORM_API std::optional<InfPrinterModel> ReadInfPrinterModel(const InfFile& inf, std::string_view model,
                                                                std::u16string_view environment);

// The model whose line in the models section for `environment` names `hardwareId` (without
// case) among its hardware and compatible ids, as plug and play matches a device; the first such
// model of the INF. nullopt when none names it.
PLATFORM_API std::optional<std::string> FindInfModelForHardwareId(const InfFile& inf, std::string_view hardwareId,
                                                                  std::u16string_view environment);

// Writes the lines of an AddReg section: root (HKLM, HKCU, HKCR, HKU), subkey, value name, flags
// ("0x" hexadecimal, else decimal), value. 0 or the first Windows error.
PLATFORM_API DWORD ApplyInfAddReg(const InfFile& inf, std::string_view section);

}  // namespace platform
