#pragma once

// kodoxl's resident rows: rows 0 to 77 are the printer's resident faces, in the order of the
// common resident face table (a TrueType run takes one through pcl::SubstituteResidentRow; its
// symbol set comes from the selection string of resident font row + 1), rows 78 to 81 its Japanese
// faces, found also by their code page 932 names.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kodoxl {

inline constexpr int kXlResidentRows = 82;
inline constexpr int kXlFirstJapaneseRow = 78;

struct XlResidentRow {
  const char* faceName;
  const char* xlName;     // 16 characters, blanks included
  const char* cp932Name;  // Japanese rows only
  const char* selection;  // Japanese rows only
};
extern const XlResidentRow kXlResidentFontRows[kXlResidentRows];

// The Japanese row (78 to 81) whose face name or code page 932 name is `faceName`.
std::optional<int> FindXlJapaneseRow(std::string_view faceName);

}  // namespace kodoxl
