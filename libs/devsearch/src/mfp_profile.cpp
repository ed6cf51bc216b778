/*
 * Reads and writes the search settings, the detected devices and the user's last choice in one INI
 * file. Public methods that touch the file take the Lock once and keep it for the whole operation,
 * so a read followed by writes is one step for others using the same lock. ReadEntries and Write
 * take no lock themselves and rely on the caller holding it. A choice is stored either as a mark
 * in a device's status or as a typed address, and GetSelected looks for the mark first.
 */
#include "mfp_profile.h"

#include "findhawk_exceptions.h"
#include "findhawk_log.h"
#include "platform/error.h"
#include "platform/profile.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "tavfhawk/findhawk_file.h"

namespace fs = std::filesystem;
using namespace findhawk;

namespace {

std::u16string Decimal(long long value) { return platform::Utf8ToWide(std::to_string(value)); }

// Both bits are needed; a selected bit without the device bit does not count.
bool IsSelected(unsigned status) {
  return (status & (kStatusDevice | kStatusSelected)) == (kStatusDevice | kStatusSelected);
}

}  // namespace

// Holds the file's named lock for one access.
class CMfpProfile::Lock {
 public:
  explicit Lock(const std::string& name) : lock_(name) {
    if (!lock_.Acquire()) {
      // Saved before logging, since writing the log could change the last error.
      const DWORD cause = GetLastError();
      findhawk_log::ProcessError("mfpprofile", __LINE__);
      throw FileException(cause, "cannot lock " + name);
    }
  }

 private:
  platform::NamedLock lock_;
};

// filePath_ must stay declared before the other two members: their initialisers read it, and the
// parameter has been moved from by then.
CMfpProfile::CMfpProfile(fs::path filePath)
    : filePath_(std::move(filePath)),
      widePath_(platform::Utf8ToWide(filePath_.string())),
      lockName_(FindhawkLockName(filePath_.string())) {}

CMfpProfile::~CMfpProfile() = default;

// A null value deletes the key, as SetSelected uses it.
void CMfpProfile::Write(const std::u16string& section, const char16_t* key, const char16_t* value) const {
  if (!WritePrivateProfileStringW(section.c_str(), key, value, widePath_.c_str())) {
    const DWORD cause = GetLastError();
    throw FileException(cause, "cannot write " + filePath_.string());
  }
}

FindhawkSettings CMfpProfile::LoadSettings() {
  Lock lock(lockName_);
  const auto read = [&](const char16_t* key) {
    // A missing key reads as 0, which Normalize replaces for ports and time-outs alike, so a new
    // file gets the defaults.
    return GetPrivateProfileIntW(kApplicationSection, key, 0, widePath_.c_str());
  };
  FindhawkSettings settings;
  settings.SendPort = static_cast<WORD>(read(kSendPortKey));
  settings.ReceivePort = static_cast<WORD>(read(kReceivePortKey));
  settings.SendTimeout = static_cast<INT>(read(kSendTimeoutKey));
  settings.ReceiveTimeout = static_cast<INT>(read(kReceiveTimeoutKey));
  if (settings.Normalize()) {
    const std::u16string section = kApplicationSection;
    Write(section, kSendPortKey, Decimal(settings.SendPort).c_str());
    Write(section, kReceivePortKey, Decimal(settings.ReceivePort).c_str());
    Write(section, kSendTimeoutKey, Decimal(settings.SendTimeout).c_str());
    Write(section, kReceiveTimeoutKey, Decimal(settings.ReceiveTimeout).c_str());
  }
  return settings;
}

// Stores the values as given; only LoadSettings normalises.
void CMfpProfile::SaveSettings(const FindhawkSettings& settings) {
  Lock lock(lockName_);
  const std::u16string section = kApplicationSection;
  Write(section, kSendPortKey, Decimal(settings.SendPort).c_str());
  Write(section, kReceivePortKey, Decimal(settings.ReceivePort).c_str());
  Write(section, kSendTimeoutKey, Decimal(settings.SendTimeout).c_str());
  Write(section, kReceiveTimeoutKey, Decimal(settings.ReceiveTimeout).c_str());
}

std::vector<CMfpProfile::Entry> CMfpProfile::ReadEntries() const {
  std::vector<Entry> entries;
  const LPCWSTR file = widePath_.c_str();
  for (unsigned n = 0; n < kMaxDevices; ++n) {
    const std::u16string section = AddressSection(n);
    const unsigned status = GetPrivateProfileIntW(section.c_str(), kStatusKey, 0, file);
    // The list ends at the first section without the device bit, even if later ones have it. An
    // entry's position therefore equals its section number, which SetSelected relies on.
    if (!(status & kStatusDevice)) break;
    Entry entry{CMfpAddr(), status};
    CMfpAddr& a = entry.address;
    const auto text = [&](const char16_t* key, WCHAR* field, DWORD chars) {
      GetPrivateProfileStringW(section.c_str(), key, u"", field, chars, file);
    };
    text(kIPv4Key, a.IPv4, kIPv4Chars);
    text(kIPv6Key, a.IPv6, kIPv6Chars);
    text(kMachineNameKey, a.MachineName, kMachineNameChars);
    text(kNetBIOSNameKey, a.NetBIOSName, kNetBIOSNameChars);
    text(kRomVersionKey, a.RomVersion, kRomVersionChars);
    a.HTTP = static_cast<WORD>(GetPrivateProfileIntW(section.c_str(), kHttpKey, 0, file));
    a.HTTPS = static_cast<WORD>(GetPrivateProfileIntW(section.c_str(), kHttpsKey, 0, file));
    entries.push_back(entry);
  }
  return entries;
}

std::vector<CMfpAddr> CMfpProfile::ReadResults() {
  Lock lock(lockName_);
  std::vector<CMfpAddr> results;
  for (const Entry& entry : ReadEntries()) results.push_back(entry.address);
  return results;
}

std::optional<CMfpAddr> CMfpProfile::GetSelected() {
  Lock lock(lockName_);
  for (const Entry& entry : ReadEntries())
    if (IsSelected(entry.status)) return entry.address;
  WCHAR typed[kIPv4Chars] = {};
  GetPrivateProfileStringW(kApplicationSection, kInputAddressKey, u"", typed, kIPv4Chars, widePath_.c_str());
  if (typed[0] == u'\0') return std::nullopt;
  CMfpAddr address;
  CMfpAddr::SetText(address.IPv4, typed);
  address.HTTP = 80;
  address.HTTPS = 443;
  return address;
}

// Goes over every device so that at most one mark remains. With devices A (status 3) and B (status
// 1), choosing B writes 1 to A and 3 to B and deletes the typed address.
void CMfpProfile::SetSelected(const std::u16string& address) {
  if (address.empty()) {
    findhawk_log::ProcessError("mfpprofile", __LINE__);
    throw ProcessException("empty address");
  }
  Lock lock(lockName_);
  bool matched = false;
  const std::vector<Entry> entries = ReadEntries();
  for (unsigned n = 0; n < entries.size(); ++n) {
    const unsigned status = entries[n].status;
    const bool same = platform::CompareNoCase(CMfpAddr::Text(entries[n].address.IPv4), address) == 0;
    // Only the first device with this address is marked; a later duplicate loses its mark below.
    if (same && !matched) {
      matched = true;
      if (!IsSelected(status)) Write(AddressSection(n), kStatusKey, u"3");
    } else if (IsSelected(status)) {
      Write(AddressSection(n), kStatusKey, u"1");
    }
  }
  // Without a match the loop has removed the marks, so GetSelected falls through to this typed
  // address.
  Write(kApplicationSection, kInputAddressKey, matched ? nullptr : address.c_str());
}
