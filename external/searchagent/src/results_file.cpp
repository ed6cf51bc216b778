/*
 * Reads the agent's settings from the ini file and later replaces the result sections in it. Both
 * public functions take the lock named after the path before they touch the file, so the lock is
 * not asked for across the search between them. WriteResults works in a fixed order: it remembers
 * the old choice, deletes the old address sections, then writes the new ones numbered from 0.
 * Texts are UTF-8 outside and UTF-16 in the profile calls.
 */
#include "results_file.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/profile.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "tavfhawk/findhawk_file.h"

using namespace findhawk;

namespace {

std::u16string Wide(const std::string& text) { return platform::Utf8ToWide(text); }

// `chars` is the buffer size including the terminating null, so at most chars - 1 characters come
// back. A missing key gives an empty text.
std::u16string Read(const std::u16string& file, const char16_t* section, const char16_t* key, DWORD chars) {
  std::u16string value(chars, u'\0');
  const DWORD length = GetPrivateProfileStringW(section, key, u"", value.data(), chars, file.c_str());
  value.resize(length);
  return value;
}

// A value as the file must hold it to read back unchanged: the reader trims blanks and drops one
// pair of surrounding quotes.
std::u16string FileValue(const std::string& text) {
  const std::u16string value = Wide(text);
  if (value.empty()) return value;
  const auto special = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'"' || c == u'\''; };
  // Only the ends matter, since inner blanks and quotes survive reading. The text "a" with its
  // quotes is stored as ""a"", and the reader removes the outer pair.
  return special(value.front()) || special(value.back()) ? u'"' + value + u'"' : value;
}

std::vector<std::string> SplitAddresses(const std::string& text) {
  std::vector<std::string> addresses;
  std::string current;
  for (const char c : text + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!current.empty()) addresses.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return addresses;
}

// The sections Address<digits> of the file.
std::vector<std::u16string> AddressSections(const std::u16string& file) {
  std::vector<std::u16string> sections;
  std::vector<char16_t> buffer(4096);
  // The list is cut when the buffer is too small (size - 2): grow it and ask again.
  while (true) {
    const DWORD length = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    // A cut list returns exactly size - 2, which makes length + 2 equal to the size and asks for
    // another round. Growth by four from 4096 stops at 64 Mi characters, so the loop ends in any
    // case.
    if (length + 2 < buffer.size() || buffer.size() >= (64u << 20)) break;
    buffer.resize(buffer.size() * 4);
  }
  const std::u16string_view prefix = kAddressSectionPrefix;
  // The names follow one another, each with its own null, and an empty name ends the list.
  for (const char16_t* name = buffer.data(); *name; name += platform::WideLength(name) + 1) {
    const std::u16string_view text(name);
    // The size test keeps out a section with the bare prefix and no digits, for which all_of would
    // be true.
    if (text.size() > prefix.size() && platform::CompareNoCase(text.substr(0, prefix.size()), prefix) == 0 &&
        std::all_of(text.begin() + static_cast<long>(prefix.size()), text.end(),
                    [](char16_t c) { return c >= u'0' && c <= u'9'; }))
      sections.emplace_back(text);
  }
  return sections;
}

}  // namespace

bool ReadAgentSettings(const std::filesystem::path& path, AgentSettings& settings, std::string& error) {
  platform::NamedLock lock(FindhawkLockName(path.string()));
  if (!lock.Acquire()) {
    error = "cannot lock " + path.string();
    return false;
  }
  const std::u16string file = Wide(path.string());
  const std::u16string probe = Read(file, kApplicationSection, kProbeAddressesKey, 4096);
  // SplitAddresses handles the default and the configured value alike, so both may hold several
  // addresses.
  settings.probeAddresses = SplitAddresses(probe.empty() ? kDefaultProbeAddresses : platform::WideToUtf8(probe));
  const int sendTimeout =
      static_cast<int>(GetPrivateProfileIntW(kApplicationSection, kSendTimeoutKey, 0, file.c_str()));
  // A value out of range is replaced by the default, not moved to the nearest limit.
  settings.sendTimeout =
      std::chrono::seconds(sendTimeout >= kMinTimeout && sendTimeout <= kMaxTimeout ? sendTimeout : kDefaultTimeout);
  return true;
}

bool WriteResults(const std::filesystem::path& path, const std::vector<findhawk_discovery::DeviceAnswer>& devices,
                  std::string& error) {
  platform::NamedLock lock(FindhawkLockName(path.string()));
  if (!lock.Acquire()) {
    error = "cannot lock " + path.string();
    return false;
  }
  const std::u16string file = Wide(path.string());

  // The last choice among the old results, to carry its mark over.
  std::u16string chosen;
  // Slots are filled without gaps, so the first one without the device bit ends the scan. This has
  // to run before the deletion below, which removes the mark.
  for (unsigned n = 0; n < kMaxDevices; ++n) {
    const std::u16string section = AddressSection(n);
    const unsigned status = GetPrivateProfileIntW(section.c_str(), kStatusKey, 0, file.c_str());
    if (!(status & kStatusDevice)) break;
    if (status & kStatusSelected) {
      chosen = Read(file, section.c_str(), kIPv4Key, kIPv4Chars);
      break;
    }
  }

  for (const std::u16string& section : AddressSections(file)) {
    // A null key deletes the whole section. Old sections beyond the new count go as well: with 0,
    // 1, 2 and 7 in the file and two new devices, only 0 and 1 remain.
    if (!WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, file.c_str())) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  bool marked = false;
  const std::size_t count = std::min<std::size_t>(devices.size(), kMaxDevices);
  for (std::size_t n = 0; n < count; ++n) {
    const findhawk_discovery::DeviceAnswer& device = devices[n];
    // The choice is found by address and not by slot, because a device may get another number in
    // the new search. `marked` lets at most one section carry it.
    const bool choice = !marked && !chosen.empty() && platform::CompareNoCase(Wide(device.ipv4), chosen) == 0;
    marked = marked || choice;
    std::u16string entries;
    const auto add = [&](const char16_t* key, const std::string& value) {
      entries += key;
      entries += u'=';
      entries += FileValue(value);
      entries += u'\0';
    };
    // Status 3 marks the device that was chosen last, 1 the others.
    add(kStatusKey, choice ? "3" : "1");
    add(kIPv4Key, device.ipv4);
    add(kIPv6Key, device.ipv6);
    add(kMachineNameKey, device.machineName);
    add(kNetBIOSNameKey, device.netbiosName);
    add(kRomVersionKey, device.romVersion);
    add(kHttpKey, std::to_string(device.http));
    add(kHttpsKey, std::to_string(device.https));
    // The section text is a run of "key=value" entries, each ended by a null, and one more null
    // closes the list.
    entries += u'\0';
    const std::u16string section = AddressSection(static_cast<unsigned>(n));
    if (!WritePrivateProfileSectionW(section.c_str(), entries.c_str(), file.c_str())) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}
