/*
 * Finds which driver subkeys have appeared or gone under the watched device classes by comparing
 * two registry snapshots, first_ and current_. Reset gives all four lists an entry for each
 * watched class, and EnumClassSubkeys reads the subkey names of one class into an entry. Compare
 * then writes the differences to added_ and removed_. The getters number the added subkeys
 * straight through all classes.
 */
#include "rollout/usb_connect_monitor.h"

#include <algorithm>

#include "platform/device_class.h"
#include "platform/registry.h"

namespace rollout {
namespace {

constexpr DWORD kNameLength = 256;
constexpr DWORD kDescriptionBytes = 256;

std::u16string ClassKeyPath(std::u16string_view deviceClass) {
  return std::u16string(platform::kDeviceClassKey) + u'\\' + std::u16string(deviceClass);
}

// The entry of `classText` in `list`, or null.
CUSBConnectMonitor::REGISTRY_STRING* FindEntry(CUSBConnectMonitor::List& list, const std::u16string& classText) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.classText == classText; });
  return found != list.end() ? &*found : nullptr;
}

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::u16string ReadClassDriverDesc(std::u16string_view deviceClass, std::u16string_view subkey) {
  const std::u16string path = ClassKeyPath(deviceClass) + u'\\' + std::u16string(subkey);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  // Room for 256 / 2 = 128 characters; a longer description makes the query fail and gives an
  // empty string.
  char16_t buffer[kDescriptionBytes / sizeof(char16_t)] = {};
  DWORD type = 0;
  DWORD bytes = kDescriptionBytes;
  const LONG status = RegQueryValueExW(key, u"DriverDesc", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  const std::size_t count = bytes / sizeof(char16_t);
  std::u16string text(buffer, count);
  // Registry strings may come with or without a terminator. The text ends at the first null, or at
  // the full length when there is none, because find then returns a huge number and min picks the
  // size.
  text.resize(std::min(text.find(u'\0'), text.size()));
  // No room for the terminator: the text does not fit.
  if (text.size() == std::size(buffer)) return {};
  return text;
}

void CUSBConnectMonitor::Reset() {
  for (List* list : {&first_, &current_, &added_, &removed_}) {
    EmptyList(*list);
    for (std::u16string_view deviceClass : WatchedDeviceClasses) AddClassEntry(*list, deviceClass);
  }
}

void CUSBConnectMonitor::AddClassEntry(List& list, std::u16string_view classText) {
  list.push_back({std::u16string(classText), {}});
}

void CUSBConnectMonitor::FreeSubkeyArrays(List& list) {
  // Only the names go. The class entries stay, as Compare needs them to find its place in each
  // list.
  for (REGISTRY_STRING& entry : list) entry.subkeys.clear();
}

void CUSBConnectMonitor::EnumClassSubkeys(REGISTRY_STRING& entry) {
  // An empty class would open the parent key and list the classes themselves as subkeys.
  if (entry.classText.empty()) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ClassKeyPath(entry.classText).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS &&
      count != 0) {
    entry.subkeys.clear();
    for (DWORD index = 0; index < count; ++index) {
      char16_t name[kNameLength + 1] = {};
      // Set afresh for each name, because the call replaces the buffer size with the length of the
      // name it returns.
      DWORD length = kNameLength + 1;
      // A subkey that cannot be read is left out and the rest are still collected.
      if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        entry.subkeys.emplace_back(name, length);
    }
  }
  RegCloseKey(key);
}

void CUSBConnectMonitor::Compare() {
  // Cleared first so that a second comparison does not add to the results of the one before.
  FreeSubkeyArrays(added_);
  FreeSubkeyArrays(removed_);
  for (const REGISTRY_STRING& current : current_) {
    if (current.classText.empty()) continue;
    const REGISTRY_STRING* first = FindEntry(first_, current.classText);
    // A class without an entry in the first snapshot has nothing to be compared with and is passed
    // over.
    if (first == nullptr) continue;
    if (REGISTRY_STRING* added = FindEntry(added_, current.classText)) CollectAdded(*first, current, *added);
    if (REGISTRY_STRING* removed = FindEntry(removed_, current.classText)) CollectRemoved(*first, current, *removed);
  }
}

void CUSBConnectMonitor::CollectAdded(const REGISTRY_STRING& first, const REGISTRY_STRING& current,
                                      REGISTRY_STRING& added) {
  // If the first snapshot has 0000 and 0001 and the current one 0001 and 0002, then 0002 is added
  // and CollectRemoved finds 0000.
  for (const std::u16string& name : current.subkeys)
    if (!Contains(first.subkeys, name)) added.subkeys.push_back(name);
}

void CUSBConnectMonitor::CollectRemoved(const REGISTRY_STRING& first, const REGISTRY_STRING& current,
                                        REGISTRY_STRING& removed) {
  for (const std::u16string& name : first.subkeys)
    if (!Contains(current.subkeys, name)) removed.subkeys.push_back(name);
}

std::size_t CUSBConnectMonitor::GetAddedCount() const {
  std::size_t count = 0;
  for (const REGISTRY_STRING& entry : added_) count += entry.subkeys.size();
  return count;
}

bool CUSBConnectMonitor::GetAddedSubkey(std::size_t n, std::u16string& deviceClass, std::u16string& subkey) const {
  for (const REGISTRY_STRING& entry : added_) {
    if (n < entry.subkeys.size()) {
      deviceClass = entry.classText;
      subkey = entry.subkeys[n];
      return true;
    }
    // Skips the subkeys of this class: with two in the first class and three in the second, n = 3
    // becomes 1, the second class's second subkey. A number past the end returns false and leaves
    // both outputs untouched.
    n -= entry.subkeys.size();
  }
  return false;
}

std::u16string CUSBConnectMonitor::GetAddedDeviceDescription(std::size_t n) const {
  std::u16string deviceClass;
  std::u16string subkey;
  if (!GetAddedSubkey(n, deviceClass, subkey)) return {};
  // Read from the registry now rather than from the snapshot, so a subkey deleted since then gives
  // an empty string.
  return ReadClassDriverDesc(deviceClass, subkey);
}

}  // namespace rollout
