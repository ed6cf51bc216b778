#pragma once

// Which devices plug and play set up while the USB page waits: a snapshot of the driver instances
// of the printer and imaging device classes at the start, another at each poll, and the instances
// added and removed between the two, with the driver description of each added one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rollout {

// The classes watched, in this order: printers, then imaging devices (where scanners are set up).
inline constexpr std::u16string_view WatchedDeviceClasses[] = {u"{4D36E979-E325-11CE-BFC1-08002BE10318}",
                                                               u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}"};

// The "DriverDesc" of the instance `subkey` of `deviceClass`; empty when missing or longer than
// 127 characters.
std::u16string ReadClassDriverDesc(std::u16string_view deviceClass, std::u16string_view subkey);

class CUSBConnectMonitor {
 public:
  // One watched class and the instance names (subkeys) of its class key.
  struct REGISTRY_STRING {
    std::u16string classText;
    std::vector<std::u16string> subkeys;
  };
  using List = std::vector<REGISTRY_STRING>;

  // Empties the four lists and gives each one entry per watched class, without names.
  void Reset();
  static void EmptyList(List& list) { list.clear(); }
  static void AddClassEntry(List& list, std::u16string_view classText);
  // Drops the names of every entry (the entries stay).
  static void FreeSubkeyArrays(List& list);
  // Replaces the entry's names with the subkeys of its class key; a key that cannot be read or
  // has no subkeys leaves the entry as it is.
  static void EnumClassSubkeys(REGISTRY_STRING& entry);

  // Fills the added and removed lists from the two snapshots (names compared exactly).
  void Compare();
  // The number of added names over all classes.
  std::size_t GetAddedCount() const;
  // The n-th added name counting through the classes in order; false past the end.
  bool GetAddedSubkey(std::size_t n, std::u16string& deviceClass, std::u16string& subkey) const;
  // The driver description of the n-th added instance; empty when there is none.
  std::u16string GetAddedDeviceDescription(std::size_t n) const;

  List& FirstSnapshot() { return first_; }
  List& CurrentSnapshot() { return current_; }
  const List& Added() const { return added_; }
  const List& Removed() const { return removed_; }

 private:
  static void CollectAdded(const REGISTRY_STRING& first, const REGISTRY_STRING& current, REGISTRY_STRING& added);
  static void CollectRemoved(const REGISTRY_STRING& first, const REGISTRY_STRING& current, REGISTRY_STRING& removed);

  List first_;
  List current_;
  List added_;
  List removed_;
};

}  // namespace rollout
