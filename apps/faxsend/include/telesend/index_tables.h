#pragma once

// The address book's index tables: which letter tab an entry goes to, by the first character of
// its reading. English mode: A-Z in both cases and their full-width forms, eight classes
// ("ABC" ... "WXYZ"); Japanese mode: the kana rows, ten classes. A character in no record sends
// the entry to the "Other" tab.
#include <string>
#include <vector>

#include "telesend/texts.h"

namespace telesend {

struct __TAG__LANGUAGECLASS__ {
  std::u16string key;  // one character
  int classNumber;
};

using IndexTable = std::vector<__TAG__LANGUAGECLASS__>;

// The table of `mode`: 104 records in English mode, 162 in Japanese mode, in the design's order.
IndexTable BuildIndexTable(LanguageMode mode);

// The letter tab of `reading` (its class number), or -1 for the "Other" tab.
int ClassifyReading(const IndexTable& table, std::u16string_view reading);

}  // namespace telesend
