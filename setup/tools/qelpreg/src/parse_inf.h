#pragma once

// CParseInf: the registration program's own reader of printer INF files, through the profile
// functions (A forms). Substitutes %tokens% from "Strings" and a few directory ids, and picks the
// section decorated for the running system.
#include <string>
#include <vector>

#include "platform/types.h"

namespace qelpreg {

// Field `index` of a section line (-1: the key); empty when absent. `withKey` false reads the
// fields from the start of the text.
std::string InfField(const std::string& line, int index, bool withKey = true);
// Splits at `separator`; quotes group; parts trimmed of blanks and enclosing quotes.
std::vector<std::string> SplitInfList(const std::string& text, char separator, bool keepEmpty);

class CParseInf {
 public:
  bool ParseInf(const std::string& infPath, DWORD osCode, const std::string& modelName);

  std::string ParseStringsSection(const std::string& text) const;
  bool GetOSVerSectionName(const std::string& base, std::string& decorated) const;
  std::string GetPrivateProfileStringParse(const std::string& section, const std::string& key,
                                           const std::string& fallback = "") const;
  std::vector<std::string> GetSectionEntries(const std::string& section, bool substitute) const;
  bool GetEntry(const std::string& section, const std::string& key, std::string& line) const;

  std::string GetManufacturerName() const;
  std::string GetDriverName() const;
  std::string GetDriverFile() const;
  std::string GetConfigFile() const;
  std::string GetHelpFile() const;
  std::string GetDataFile() const;
  bool GetLanguageMonitor(std::string& name, std::string& dll) const;
  std::string GetLanguageMonitorName() const;
  std::vector<std::string> GetAddReg() const;
  std::vector<std::string> GetAddRegData(const std::string& section) const;
  std::string GetDefaultDataType() const;
  bool IsDependentFiles(const std::string& entry) const;
  // The dependent file names, each NUL-terminated, the list ended by another NUL; false (and an
  // empty list) without CopyFiles or past 32767 bytes.
  bool GetDependentFiles(std::string& list) const;

  const std::string& InfPath() const { return infPath_; }
  DWORD OsCode() const { return osCode_; }
  const std::string& InstallSection() const { return installSection_; }

 private:
  std::string InstallOrData(const char* key) const;
  DWORD osCode_ = 0;
  std::string infPath_;
  std::string manufacturerLine_;
  std::string modelLine_;
  std::string installSection_;
  std::string dataSection_;
};

}  // namespace qelpreg
