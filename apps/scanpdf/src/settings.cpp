/*
 * Moves the program's settings between the ini file, a PagemillSettings object and one
 * process-wide set of current records. LoadSettings reads the file over the object's values and
 * then publishes the object; SaveSettings goes the other way, pulling the current records into the
 * object before writing them out. The dialogs work on the current records through the Get and Set
 * functions, which copy whole records under one mutex, so their changes reach the file with a
 * later SaveSettings.
 */
#include "pagemill/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "pagemill/texts.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/program_store.h"
#include "platform/text.h"

namespace pagemill {
namespace {

// The current records of the process.
struct Current {
  std::mutex mutex;
  SettingInfo settingInfo;
  MFPInfo mfpInfo;
  PasswordInfo passwordInfo;
};

Current& TheCurrent() {
  static Current current;
  return current;
}

std::u16string DesktopFolder() {
  try {
    return platform::Utf8ToWide(platform::KnownFolder(platform::Folder::Desktop).string());
  } catch (const std::exception&) {
    return {};  // no desktop to offer
  }
}

class IniReader {
 public:
  explicit IniReader(const std::filesystem::path& file) : file_(platform::Utf8ToWide(file.string())) {}

  // The value passed in doubles as the default, so a missing key leaves it as it was. It is
  // assigned only after the read has finished, which keeps its buffer valid as the default through
  // each retry.
  void Text(const char16_t* section, const char16_t* key, std::u16string& value) const {
    std::vector<WCHAR> buffer(256);
    for (;;) {
      const DWORD n = GetPrivateProfileStringW(section, key, value.c_str(), buffer.data(),
                                               static_cast<DWORD>(buffer.size()), file_.c_str());
      // A cut-off value comes back as size - 1 characters, so a result that just fills the buffer
      // counts as cut off: 255 characters in 256 give 256 < 256, false, and the read repeats with
      // 512. Doubling ends at 65536, where the text is taken even if shortened.
      if (n + 1 < buffer.size() || buffer.size() >= (1u << 16)) {
        value.assign(buffer.data(), n);
        return;
      }
      buffer.resize(buffer.size() * 2);
    }
  }
  template <class Int>
  void Number(const char16_t* section, const char16_t* key, Int& value) const {
    // The current value is the default here too. The cast goes to the field's own type, so an
    // unsigned 16-bit target keeps just the low 16 bits and 65537 would read as 1.
    value = static_cast<Int>(GetPrivateProfileIntW(section, key, static_cast<INT>(value), file_.c_str()));
  }

 private:
  std::u16string file_;
};

}  // namespace

PagemillSettings::PagemillSettings(std::filesystem::path file) : file_(std::move(file)) {
  settingInfo.folderPath = DesktopFolder();
}

void LoadSettings(PagemillSettings& settings) {
  const IniReader ini(platform::ProgramStoreForRead(settings.File()));
  MFPInfo& m = settings.mfpInfo;
  ini.Text(u"MFPInfo", u"machineName", m.machineName);
  ini.Text(u"MFPInfo", u"IPv4Address", m.ipv4Address);
  ini.Text(u"MFPInfo", u"deviceInternalName", m.deviceInternalName);
  ini.Text(u"MFPInfo", u"SpecifiedIPAddress", m.specifiedIPAddress);
  ini.Number(u"MFPInfo", u"isUSB", m.isUSB);
  ini.Number(u"MFPInfo", u"isSpecifiedIPAddress", m.isSpecifiedIPAddress);
  ini.Number(u"MFPInfo", u"httpPortNumber", m.httpPortNumber);
  ini.Number(u"MFPInfo", u"SearchPortNumber", m.searchPortNumber);
  ini.Number(u"MFPInfo", u"isNotShowDlg", m.isNotShowDlg);

  SettingInfo& s = settings.settingInfo;
  ini.Number(u"SettingInfo", u"boxIndex", s.boxIndex);
  ini.Text(u"SettingInfo", u"machineName", s.machineName);
  // Read into a string of its own: an empty entry in the file would otherwise wipe the desktop
  // folder set by the constructor.
  std::u16string folder;
  ini.Text(u"SettingInfo", u"folderPath", folder);
  if (!folder.empty()) s.folderPath = folder;
  ini.Number(u"SettingInfo", u"ColorFormat", s.colorFormat);
  ini.Number(u"SettingInfo", u"MonoFormat", s.monoFormat);
  ini.Number(u"SettingInfo", u"DeleteFile", s.deleteFile);
  ini.Number(u"SettingInfo", u"SimpleMode", s.simpleMode);

  PasswordInfo& p = settings.passwordInfo;
  ini.Number(u"PasswordInfo", u"savePassword", p.savePassword);
  // Without the save flag the stored text is not read, and the object's password stays as it was.
  if (p.savePassword != 0) {
    std::uint16_t mask = kDefaultPasswordMask;
    ini.Number(u"PasswordInfo", u"PasswordMask", mask);
    std::u16string stored;
    ini.Text(u"PasswordInfo", u"password", stored);
    p.password = PasswordFromStored(stored, mask);
  }
  SetMfpInfo(settings.mfpInfo);
  SetSettingInfo(settings.settingInfo);
  SetPasswordInfo(settings.passwordInfo);
}

bool SaveSettings(PagemillSettings& settings) {
  // Whatever the caller changed directly in the object is replaced here; changes have to go
  // through the Set functions first.
  settings.settingInfo = GetSettingInfo();
  settings.mfpInfo = GetMfpInfo();
  settings.passwordInfo = GetPasswordInfo();
  bool ok = true;
  try {
    const std::filesystem::path path = platform::ProgramStoreForWrite(settings.File());
    // The file holds the box password: a new one is the user's alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // With O_EXCL a negative descriptor is the normal result for a file that already exists, so it
    // does not count as a failure. The writes below go by path and need no descriptor.
    if (fd >= 0) ::close(fd);
    const std::u16string file = platform::Utf8ToWide(path.string());
    // After one failed write ok stays false and the remaining writes are skipped; entries already
    // written remain.
    const auto text = [&](const char16_t* section, const char16_t* key, const std::u16string& value) {
      ok = ok && WritePrivateProfileStringW(section, key, value.c_str(), file.c_str());
    };
    const auto number = [&](const char16_t* section, const char16_t* key, long long value) {
      text(section, key, platform::Utf8ToWide(std::to_string(value)));
    };
    const MFPInfo& m = settings.mfpInfo;
    text(u"MFPInfo", u"machineName", m.machineName);
    text(u"MFPInfo", u"IPv4Address", m.ipv4Address);
    text(u"MFPInfo", u"deviceInternalName", m.deviceInternalName);
    number(u"MFPInfo", u"isUSB", m.isUSB);
    number(u"MFPInfo", u"isSpecifiedIPAddress", m.isSpecifiedIPAddress);
    text(u"MFPInfo", u"SpecifiedIPAddress", m.specifiedIPAddress);
    number(u"MFPInfo", u"httpPortNumber", m.httpPortNumber);
    number(u"MFPInfo", u"SearchPortNumber", m.searchPortNumber);
    number(u"MFPInfo", u"isNotShowDlg", m.isNotShowDlg);
    const SettingInfo& s = settings.settingInfo;
    text(u"SettingInfo", u"machineName", s.machineName);
    number(u"SettingInfo", u"boxIndex", s.boxIndex);
    text(u"SettingInfo", u"folderPath", s.folderPath);
    number(u"SettingInfo", u"ColorFormat", s.colorFormat);
    number(u"SettingInfo", u"MonoFormat", s.monoFormat);
    number(u"SettingInfo", u"DeleteFile", s.deleteFile);
    number(u"SettingInfo", u"SimpleMode", s.simpleMode);
    const PasswordInfo& p = settings.passwordInfo;
    number(u"PasswordInfo", u"savePassword", p.savePassword);
    if (ok) {
      // With saving off, an empty string overwrites a password left by an earlier save. With
      // saving on, an empty result from StoredPassword counts as a failure, and text() then writes
      // nothing because ok is false.
      const std::u16string stored = p.savePassword != 0 ? StoredPassword(p.password) : std::u16string();
      ok = p.savePassword == 0 || !stored.empty();
      text(u"PasswordInfo", u"password", stored);
    }
  } catch (const std::exception&) {
    ok = false;  // no folder to write in
  }
  if (!ok) ShowStopBox(21005, 20002);
  return ok;
}

namespace {

// A copy of one current record, taken or made current under the lock.
template <class Record>
Record Get(Record Current::*record) {
  // The return value is copied before the guard releases the lock, so the caller gets a whole
  // record that later Set calls cannot touch.
  std::lock_guard lock(TheCurrent().mutex);
  return TheCurrent().*record;
}
template <class Record>
void Set(Record Current::*record, const Record& info) {
  // Replaces the whole record: to change one field, start from the Get copy. The two calls are not
  // one locked step.
  std::lock_guard lock(TheCurrent().mutex);
  TheCurrent().*record = info;
}

}  // namespace

SettingInfo GetSettingInfo() { return Get(&Current::settingInfo); }
void SetSettingInfo(const SettingInfo& info) { Set(&Current::settingInfo, info); }
MFPInfo GetMfpInfo() { return Get(&Current::mfpInfo); }
void SetMfpInfo(const MFPInfo& info) { Set(&Current::mfpInfo, info); }
PasswordInfo GetPasswordInfo() { return Get(&Current::passwordInfo); }
void SetPasswordInfo(const PasswordInfo& info) { Set(&Current::passwordInfo, info); }

}  // namespace pagemill
