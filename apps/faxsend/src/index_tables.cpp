/*
 * Sorts readings into index classes by their first character. BuildIndexTable makes one record for
 * each character of the chosen language, and ClassifyReading searches the records in order. Class
 * numbers are positions in the arrays below, so reordering the arrays renumbers the classes.
 */
#include "telesend/index_tables.h"

namespace telesend {
namespace {

// Each class's characters in table order.
const char16_t* const kEnglishClasses[] = {u"ABC", u"DEF", u"GHI", u"JKL", u"MNO", u"PQRS", u"TUV", u"WXYZ"};

const char16_t* const kJapaneseClasses[] = {
    u"あいうえおぁぃぅぇぉアイウエオァィゥェォ",
    u"かきくけこがぎぐげごカキクケコガギグゲゴ",
    u"さしすせそざじずぜぞサシスセソザジズゼゾ",
    u"たちつてとだぢづでどタチツテトダヂヅデド",
    u"なにぬねのナニヌネノ",
    u"はひふへほばびぶべぼぱぴぷぺぽハヒフヘホバビブベボパピプペポ",
    u"まみむめもマミムメモ",
    u"やゆよゃゅょヤユヨャュョ",
    u"らりるれろラリルレロ",
    u"わゐゑをんワヰヱヲン",
};

}  // namespace

IndexTable BuildIndexTable(LanguageMode mode) {
  IndexTable table;
  if (mode == LanguageMode::Japanese) {
    for (int k = 0; k < 10; ++k)
      for (const char16_t* c = kJapaneseClasses[k]; *c != 0; ++c) table.push_back({std::u16string(1, *c), k});
    return table;
  }
  // Upper case, lower case, full-width upper case (U+FF21...), full-width lower case (U+FF41...).
  const char16_t offsets[] = {0, u'a' - u'A', 0xFF21 - u'A', 0xFF41 - u'A'};
  for (int k = 0; k < 8; ++k)
    for (const char16_t offset : offsets)
      for (const char16_t* c = kEnglishClasses[k]; *c != 0; ++c)
        table.push_back({std::u16string(1, static_cast<char16_t>(*c + offset)), k});
  return table;
}

int ClassifyReading(const IndexTable& table, std::u16string_view reading) {
  if (reading.empty()) return -1;
  // A reading starting with S gives class 5 in the English table. Characters outside the table,
  // such as digits, give -1, as does an empty reading.
  for (const auto& record : table)
    if (record.key.find(reading.front()) != std::u16string::npos) return record.classNumber;
  return -1;
}

}  // namespace telesend
