#pragma once

// The program's address entries and lists, shared by the device data, the send view and the
// address book tab.
#include <string>
#include <vector>

namespace telesend {

// One destination: ID, Company, CompanyKana, Name, NameKana, FAX, E-Mail. An ID of exactly
// "********" marks an entry typed in by hand; any other is the ID of an address book entry.
struct __TAG_AI__ {
  std::u16string ID;
  std::u16string Company;
  std::u16string CompanyKana;
  std::u16string Name;
  std::u16string NameKana;
  std::u16string FAX;
  std::u16string EMail;

  bool operator==(const __TAG_AI__&) const = default;
};

// Entries in insertion order: the personal (0) and shared (1) address books, the tabs' lists.
using CAIList = std::vector<__TAG_AI__>;

inline constexpr char16_t kManualEntryId[] = u"********";

}  // namespace telesend
