#pragma once

// Pagemill's settings: three records kept in its private INI file "<program folder>/setting/
// <program name>.ini" (read through the program's twin folder, platform/program_store.h), read
// once at start and written once when the main dialog closes. The process holds one current copy
// of each record; callers take a copy, change it and make it current with the set call.
//
// The box password is stored protected by the per-user data protection
// (platform/data_protection.h) as "sealed:" and the blob in Base64, so it never consists of
// digits only. A value of decimal digits only is the older masked form: the password XOR the
// 16-bit mask "PasswordMask" of [PasswordInfo] (default 0x3C5A), only ever read; the next save
// writes the protected form. A value that cannot be turned back gives an empty password.
#include <cstdint>
#include <filesystem>
#include <string>

namespace pagemill {

struct SettingInfo {  // [SettingInfo]
  std::u16string machineName;
  std::uint16_t boxIndex = 1;
  std::u16string folderPath;  // the desktop by default
  std::int32_t colorFormat = 0;
  std::int32_t monoFormat = 0;
  std::int32_t deleteFile = 1;
  std::int32_t simpleMode = 0;
  bool operator==(const SettingInfo&) const = default;
};

struct MFPInfo {  // [MFPInfo]
  std::u16string machineName;
  std::u16string ipv4Address;
  std::u16string deviceInternalName;
  std::int32_t isUSB = 0;
  std::int32_t isSpecifiedIPAddress = 0;
  std::u16string specifiedIPAddress;
  std::uint16_t httpPortNumber = 80;
  std::uint16_t searchPortNumber = 61000;
  std::int32_t isNotShowDlg = 0;
  bool operator==(const MFPInfo&) const = default;
};

struct PasswordInfo {  // [PasswordInfo]
  std::u16string password;
  std::int32_t savePassword = 0;
  bool operator==(const PasswordInfo&) const = default;
};

inline constexpr std::uint16_t kDefaultPasswordMask = 0x3C5A;

class PagemillSettings {
 public:
  // All three records with their defaults (the desktop folder is asked for here); `file` is the
  // settings file's path beside the program.
  explicit PagemillSettings(std::filesystem::path file);

  const std::filesystem::path& File() const { return file_; }

  SettingInfo settingInfo;
  MFPInfo mfpInfo;
  PasswordInfo passwordInfo;

 private:
  std::filesystem::path file_;
};

// Reads the file into `settings` (a missing file or key keeps the default) and makes the three
// records current.
void LoadSettings(PagemillSettings& settings);
// Takes the current records into `settings` and writes them, stopping at the first write that
// fails; a failure shows the error box "Failed to save the file." and answers false. A new file is
// made with mode 0600.
bool SaveSettings(PagemillSettings& settings);

SettingInfo GetSettingInfo();
void SetSettingInfo(const SettingInfo& info);
MFPInfo GetMfpInfo();
void SetMfpInfo(const MFPInfo& info);
PasswordInfo GetPasswordInfo();
void SetPasswordInfo(const PasswordInfo& info);

// The stored forms of the box password (exposed for the tests of the file's format).
std::u16string StoredPassword(const std::u16string& password);
std::u16string PasswordFromStored(const std::u16string& stored, std::uint16_t mask);

}  // namespace pagemill
