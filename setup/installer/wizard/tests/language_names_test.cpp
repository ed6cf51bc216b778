// The language names of the top menu and the list made from the media's languages.
#include "rollout_ui/language_names.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lrc/lrc_reader.h"
#include "rollout_ui/please_wait_table.h"
#include "rollout_ui/program_strings.h"

namespace rollout {
namespace {

// Walks both tables by one index, so row p must carry the same language id in each, and the wait
// table needs at least the 141 rows asserted first. Text ids run without gaps from 50100, which
// puts the last row, p = 140, at 50240.
TEST(LanguageNamesTest, TableMatchesThePleaseWaitTableAndNamesEveryRow) {
  RegisterProgramStrings();
  const auto names = LanguageNameTable();
  const auto waits = PleaseWaitTable();
  ASSERT_EQ(names.size(), 141u);
  for (std::size_t p = 0; p < names.size(); ++p) {
    EXPECT_EQ(names[p].langId, waits[p].langId) << p;
    EXPECT_EQ(names[p].textId, 50100 + p);
    EXPECT_FALSE(CLrcReader::LoadString(names[p].textId).empty()) << p;
  }
  // The trailing space belongs to the expected string, so trimming the resource text would fail
  // here.
  EXPECT_EQ(CLrcReader::LoadString(*LanguageNameId(1104)), u"Mongolian ");
  EXPECT_EQ(CLrcReader::LoadString(*LanguageNameId(1033)), u"English");
  EXPECT_FALSE(LanguageNameId(0x0C00));
}

TEST(LanguageNamesTest, OneItemPerNameAndFolder) {
  RegisterProgramStrings();
  const std::map<LANGID, std::u16string> folders = {
      {1033, u"ENG"}, {2057, u"ENG"}, {3081, u"AUS"}, {1031, u"DEU"}, {0x0C00, u"XXX"}};
  // Five ids give three items. 2057 adds nothing because ENG is already listed under 1033, 3081
  // stays since its folder is AUS, and 0x0C00 is dropped for want of a name.
  const auto items = LanguageListItems(
      {1033, 2057, 3081, 0x0C00, 1031}, [](UINT id) { return CLrcReader::LoadString(id); },
      [&](LANGID langId) { return folders.at(langId); });
  std::vector<std::pair<std::u16string, LANGID>> shown;
  for (const auto& item : items) shown.emplace_back(item.name, item.langId);
  EXPECT_EQ(shown, (std::vector<std::pair<std::u16string, LANGID>>{
                       {u"English", 1033}, {u"English", 3081}, {u"German", 1031}}));
}

}  // namespace
}  // namespace rollout
