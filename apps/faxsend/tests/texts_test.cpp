// Texts from the language file beside the program, else the string table; the language mode and
// the index tables it chooses.
#include "telesend/texts.h"

#include <gtest/gtest.h>

#include "lrc_testing/lrc_writer.h"
#include "platform/paths.h"
#include "telesend/index_tables.h"

namespace {

namespace fs = std::filesystem;
using telesend::LanguageMode;

// Sets the id and the text alone; the other fields of the entry keep their defaults.
lrc_testing::Entry E(DWORD id, std::u16string text) {
  lrc_testing::Entry entry;
  entry.id = id;
  entry.text = std::move(text);
  return entry;
}

struct Loaded {
  telesend::CTextSet texts;
  LanguageMode mode = LanguageMode::English;
};

Loaded Load(const std::vector<lrc_testing::Entry>* entries) {
  const fs::path folder = platform::Root() / "program";
  fs::create_directories(folder);
  if (entries) lrc_testing::WriteBytes(folder / "qx71xfui.lrc", lrc_testing::SimpleFile(*entries, {2, 1, 0, 7}));
  Loaded loaded;
  telesend::LoadLanguageTexts(folder / "QX71xFax", loaded.texts, loaded.mode);
  return loaded;
}

TEST(Texts, WithoutALanguageFileTheEnglishDefaults) {
  const Loaded loaded = Load(nullptr);
  EXPECT_EQ(loaded.mode, LanguageMode::English);
  EXPECT_EQ(loaded.texts.Text(2001), u"Transmission Dialog Application");
  EXPECT_EQ(loaded.texts.Text(2201), u"An error has occurred while communicating with the printer.");
  EXPECT_EQ(loaded.texts.Text(2000), u"");  // decides the mode only
  // The eight letter groups hold positions 0 to 7, the numbers ClassifyReading gives for English
  // readings; "Other" and "Search Results" follow them.
  EXPECT_EQ(loaded.texts.indexTabs, (std::vector<std::u16string>{u"ABC", u"DEF", u"GHI", u"JKL", u"MNO", u"PQRS",
                                                                 u"TUV", u"WXYZ", u"Other", u"Search Results"}));
  EXPECT_EQ(loaded.texts.languageVersion, u"-");
}

TEST(Texts, TheLanguageFileDecidesTheModeAndItsTexts) {
  // Entry 2000 picks the mode and its letter case makes no difference; without it the mode is
  // English. In Japanese mode the tabs take their texts from 2101 onwards, so the ninth is 2101 +
  // 8 = 2109, and a tab text missing from the file shows as "N/A". English mode keeps its ten
  // tabs.
  const struct {
    std::vector<lrc_testing::Entry> entries;
    LanguageMode mode;
    int tabs;
    const char16_t* tab9;  // the ninth tab
    const char16_t* version;
  } cases[] = {
      {{E(2000, u"JAPANESE"), E(2001, u"送信"), E(2101, u"あ"), E(2109, u"ら"), E(2110, u"わ")},
       LanguageMode::Japanese,
       12,
       u"ら",
       u"2.1.0.7 !"},
      {{E(2000, u"Japanese"), E(2001, u"送信")}, LanguageMode::Japanese, 12, u"N/A", u"2.1.0.7 !"},
      {{E(2000, u"English"), E(2001, u"Fax")}, LanguageMode::English, 10, u"Other", u"2.1.0.7 !"},
      {{E(2001, u"Fax")}, LanguageMode::English, 10, u"Other", u"2.1.0.7 !"},
  };
  for (const auto& c : cases) {
    const Loaded loaded = Load(&c.entries);
    EXPECT_EQ(loaded.mode, c.mode) << loaded.texts.Text(2001).size();
    EXPECT_EQ(loaded.texts.IndexTabCount(), c.tabs);
    EXPECT_EQ(loaded.texts.indexTabs[8], c.tab9);
    EXPECT_EQ(loaded.texts.indexTabs.back(), u"Search Results");
    // Entry 2001 is the second entry of a row, or the first when the row has just one, so a new
    // row must keep it in that place.
    EXPECT_EQ(loaded.texts.Text(2001), c.entries[c.entries.size() > 1 ? 1 : 0].text);
    EXPECT_EQ(loaded.texts.Text(2002), u"Destination Settings");  // not in the file
    EXPECT_EQ(loaded.texts.languageVersion, c.version);
  }
}

// The first character alone decides the tab: "Smith" gives 5 (PQRS), while "1A" gives -1 although
// a letter follows. The English rows cover upper and lower case in half and full width. The
// Japanese rows show voiced and small kana sharing the tab of their plain row, with a few forms
// that have no tab.
TEST(IndexTables, ReadingsGoToTheirTabs) {
  const telesend::IndexTable english = telesend::BuildIndexTable(LanguageMode::English);
  const telesend::IndexTable japanese = telesend::BuildIndexTable(LanguageMode::Japanese);
  EXPECT_EQ(english.size(), 104u);
  EXPECT_EQ(japanese.size(), 162u);
  const struct {
    const telesend::IndexTable* table;
    const char16_t* reading;
    int tab;  // -1: "Other"
  } cases[] = {
      {&english, u"Smith", 5},   {&english, u"ｓｍｉｔｈ", 5}, {&english, u"Ａdams", 0},  {&english, u"zed", 7},
      {&english, u"9lives", -1}, {&english, u"", -1},          {&english, u"スミス", -1}, {&english, u"1A", -1},
      {&japanese, u"ガ", 1},     {&japanese, u"ぱ", 5},        {&japanese, u"ョ", 7},     {&japanese, u"ヲ", 9},
      {&japanese, u"ベ", 5},     {&japanese, u"Smith", -1},    {&japanese, u"7", -1},     {&japanese, u"ッ", -1},
      {&japanese, u"ｶ", -1},     {&japanese, u"ヴ", -1},       {&japanese, u"ーあ", -1},
  };
  for (const auto& c : cases) {
    const std::u16string reading = c.reading;
    // For the empty reading, reading[0] is the string's terminating null, so the message can be
    // built for that row too.
    EXPECT_EQ(telesend::ClassifyReading(*c.table, reading), c.tab) << reading.size() << " " << int(reading[0]);
  }
}

}  // namespace
