// The built-in alias tables of the media's OS, processor and language folders.
#include "platform/text.h"
#include "rollout/file_manager.h"

namespace rollout {

// Each code has several aliases, and the order of its rows matters because ResolveOSFolder() lets
// a later row replace an earlier result. The null alias in the last row matches any non-empty key,
// so code 0 takes the first such line.
const std::array<FolderAlias, 42> OSFolderTable = {{
    {0x101, u"95"},           {0x101, u"WIN95"},        {0x101, u"WINDOWS95"},
    {0x104, u"98"},           {0x104, u"WIN98"},        {0x104, u"WINDOWS98"},
    {0x108, u"98SE"},         {0x108, u"WIN98SE"},      {0x108, u"WINDOWS98SE"},
    {0x110, u"ME"},           {0x110, u"WINME"},        {0x110, u"WINDOWSME"},
    {0x202, u"NT4"},          {0x202, u"NT4.0"},        {0x202, u"WINNT4.0"},
    {0x202, u"WINDOWSNT4.0"}, {0x202, u"WINDOWSNT4"},   {0x204, u"2000"},
    {0x204, u"2K"},           {0x204, u"WIN2000"},      {0x204, u"WINDOWS2000"},
    {0x204, u"WIN2K"},        {0x204, u"WINDOWS2K"},    {0x208, u"XP"},
    {0x208, u"WINXP"},        {0x208, u"WINDOWSXP"},    {0x608, u"2003"},
    {0x608, u"WIN2003"},      {0x608, u"WINDOWS2003"},  {0x608, u"WINDOWSSERVER2003"},
    {0x608, u"SERVER2003"},   {0x608, u"2003SERVER"},   {0x210, u"VISTA"},
    {0x210, u"WINVISTA"},     {0x210, u"WINDOWSVISTA"}, {0x610, u"2008"},
    {0x610, u"WIN2008"},      {0x610, u"WINDOWS2008"},  {0x610, u"WINDOWSSERVER2008"},
    {0x610, u"SERVER2008"},   {0x610, u"2008SERVER"},   {0, nullptr},
}};

const std::array<FolderAlias, 5> CPUFolderTable = {{
    {1, u"X86"},
    {1, u"I386"},
    {2, u"X64"},
    {2, u"AMD64"},
    {3, u"IA64"},
}};

// Lookups stop at the first pair that fits, so the order decides for repeated codes: "PT" gives
// "PTB" and "ZH" gives "CHS", while "PTG" and "CHT" still lead back to "PT" and "ZH".
const std::array<LanguageCodePair, 34> LanguageCodePairs = {{
    {u"EN", u"ENU"}, {u"FR", u"FRA"}, {u"DE", u"DEU"}, {u"DA", u"DAN"}, {u"ES", u"ESP"}, {u"FI", u"FIN"},
    {u"IT", u"ITA"}, {u"NL", u"NLD"}, {u"NO", u"NOR"}, {u"PT", u"PTB"}, {u"PT", u"PTG"}, {u"SV", u"SVE"},
    {u"CA", u"CAT"}, {u"MT", u"MLT"}, {u"CS", u"CSY"}, {u"HU", u"HUN"}, {u"PL", u"PLK"}, {u"SK", u"SKY"},
    {u"SL", u"SLV"}, {u"HR", u"HRV"}, {u"RO", u"ROM"}, {u"ET", u"ETI"}, {u"LV", u"LVI"}, {u"LT", u"LTH"},
    {u"EL", u"ELL"}, {u"AR", u"ARA"}, {u"RU", u"RUS"}, {u"UK", u"UKR"}, {u"BG", u"BGR"}, {u"TR", u"TRK"},
    {u"ZH", u"CHS"}, {u"ZH", u"CHT"}, {u"KO", u"KRN"}, {u"JA", u"JPN"},
}};

std::u16string ResolveOSFolder(const FolderAlias* table, std::size_t rows, DWORD code, const OSSelection& os) {
  std::u16string result;
  if (!table || os.GetLineCount() == 0) return result;
  for (std::size_t row = 0; row < rows; ++row) {
    if (table[row].code != code) continue;
    for (std::size_t line = 0; line < os.GetLineCount(); ++line) {
      const std::u16string key = os.GetLineKey(line);
      if (key.empty()) continue;
      if (table[row].alias && platform::CompareNoCase(key, table[row].alias) != 0) continue;
      result = os.GetLineValue(line);
      // This leaves only the loop over the lines; the rows go on. Within one alias the first line
      // wins, but across aliases the last matching row does: for 0x208, a WINXP line beats an XP
      // line wherever the two stand in the selection.
      break;
    }
  }
  return result;
}

// Works in both directions, so the caller need not know which form it holds. The comparison
// ignores case, and an unknown code gives an empty string.
std::u16string MapLanguageFolderCode(const std::u16string& code) {
  for (const LanguageCodePair& pair : LanguageCodePairs) {
    if (platform::CompareNoCase(code, pair.twoLetter) == 0) return pair.threeLetter;
    if (platform::CompareNoCase(code, pair.threeLetter) == 0) return pair.twoLetter;
  }
  return {};
}

}  // namespace rollout
