// The wizard's font table on a font configuration of the test's own: Liberation Sans, DejaVu Sans
// and Noto Sans CJK JP, so "installed" never depends on the machine.
#include "rollout/font_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lrc_testing/scoped_font_config.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/string_table.h"

namespace rollout {
namespace {

std::u16string Face(const LOGFONTW& font) { return font.lfFaceName; }

// This program plays a language library that names its own face for slot 1.
const platform::StringTableEntry kStrings[] = {{40132, u"DejaVu Sans,15,500,0"}};
const platform::ModuleStringTable g_strings(kStrings);

// The font strings: the program's own, with some ids replaced as a language library does.
InstallerFontTable::FontStrings Strings(std::map<UINT, std::u16string> replaced = {}) {
  return [replaced](UINT id, std::u16string& text) {
    const auto found = replaced.find(id);
    text = found != replaced.end() ? found->second : std::u16string(DefaultFontSpec(id));
    return !text.empty();
  };
}

class FontTableTest : public ::testing::Test {
 protected:
  lrc_testing::ScopedFontConfig config_ = lrc_testing::ScopedFontConfig::WithInstalledFonts(
      {{"Liberation Sans", "Regular"}, {"DejaVu Sans", "Book"}, {"Noto Sans CJK JP", "Regular"}});
  FontconfigFonts fonts_;
  InstallerFontTable table_;

  LOGFONTW Slot(int slot) {
    LOGFONTW font{};
    EXPECT_TRUE(table_.GetLogFont(slot, font));
    return font;
  }
};

TEST_F(FontTableTest, AnInstalledFaceTakesItsSlotWithTheStringsSizes) {
  ASSERT_EQ(table_.Load(0, fonts_, Strings({{40129, u"Liberation Sans,20,700,0"}})), S_OK);
  const LOGFONTW slot0 = Slot(0);
  EXPECT_EQ(Face(slot0), u"Liberation Sans");
  EXPECT_EQ(slot0.lfHeight, 20);
  EXPECT_EQ(slot0.lfWeight, 700);
  EXPECT_EQ(slot0.lfCharSet, 0);       // the installed face's first: Latin
  EXPECT_EQ(slot0.lfQuality, 4);       // antialiased, as the table asks
  EXPECT_EQ(slot0.lfOutPrecision, 3);  // from the installed face
  EXPECT_EQ(slot0.lfPitchAndFamily, VARIABLE_PITCH);
}

TEST_F(FontTableTest, AFaceThatIsNotInstalledGivesWayToTheNextSet) {
  ASSERT_EQ(table_.Load(0, fonts_, Strings({{40129, u"Missing Face,20,700,0"}, {40130, u"dejavu sans,20,700,0"}})),
            S_OK);
  EXPECT_EQ(Face(Slot(0)), u"dejavu sans");
  EXPECT_EQ(Slot(0).lfWeight, 700);
}

TEST_F(FontTableTest, WithoutAnInstalledFaceEachSlotIsCompletedFromTheFirstFontOfItsCharacterSet) {
  // The program's own faces (Arial, Times New Roman, Courier) are none of the installed ones.
  ASSERT_EQ(table_.Load(0, fonts_, Strings()), S_OK);
  const struct {
    int slot;
    LONG height;
    LONG weight;
  } cases[] = {{0, 20, 700}, {1, 16, 700}, {2, 18, 400}, {3, 16, 400}, {4, 18, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const LOGFONTW font = Slot(c.slot);
    EXPECT_EQ(Face(font), u"Arial");  // the face as written
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWeight, c.weight);  // weight 0 takes the installed font's
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_EQ(font.lfOutPrecision, 3);
  }
}

TEST_F(FontTableTest, TheLanguagesCharacterSetAsksSetZeroForIt) {
  const std::map<UINT, std::u16string> liberation{{40129, u"Liberation Sans,20,700,0"}};
  ASSERT_EQ(table_.Load(204, fonts_, Strings(liberation)), S_OK);
  EXPECT_EQ(Face(Slot(0)), u"Liberation Sans");
  EXPECT_EQ(Slot(0).lfCharSet, 204);
  // Without a face of its own, a slot is built for the character set too.
  EXPECT_EQ(Slot(1).lfCharSet, 204);

  ASSERT_EQ(table_.Load(128, fonts_, Strings()), S_OK);
  EXPECT_EQ(Slot(0).lfCharSet, 128);

  // 0 and 255 are no character set: set 0 stays set 1.
  for (DWORD none : {0u, 255u}) {
    ASSERT_EQ(table_.Load(none, fonts_, Strings(liberation)), S_OK);
    EXPECT_EQ(Slot(0).lfCharSet, 0);
    EXPECT_EQ(Slot(1).lfCharSet, 0);
  }
}

TEST_F(FontTableTest, TheResourceChainReplacesTheProgramsOwnStrings) {
  const HMODULE chain[] = {platform::CurrentModule()};
  ASSERT_EQ(table_.Load(0, fonts_, InstallerFontTable::ResourceStrings(chain)), S_OK);
  EXPECT_EQ(Face(Slot(1)), u"DejaVu Sans");
  EXPECT_EQ(Slot(1).lfHeight, 15);
  EXPECT_EQ(Slot(1).lfWeight, 500);
  EXPECT_EQ(Face(Slot(0)), u"Arial");  // the program's own text
  EXPECT_EQ(Slot(0).lfHeight, 20);
}

TEST_F(FontTableTest, OnlySlotsZeroToFourAndOnlyWithAFontService) {
  ASSERT_EQ(table_.Load(0, fonts_, Strings()), S_OK);
  LOGFONTW font{};
  EXPECT_FALSE(table_.GetLogFont(5, font));
  EXPECT_FALSE(table_.GetLogFont(-1, font));

  struct NoFontService : InstalledFonts {
    bool Available() const override { return false; }
    void Enumerate(const std::function<bool(const LOGFONTW&)>&) const override {}
  } none;
  EXPECT_EQ(table_.Load(0, none, Strings()), E_HANDLE);
  ASSERT_TRUE(table_.GetLogFont(0, font));
  EXPECT_EQ(Face(font), u"");
  EXPECT_EQ(font.lfHeight, 0);
}

TEST(FontSpecTest, ParseFontSpec) {
  const struct {
    std::u16string_view text;
    std::u16string face;
    LONG height;
    LONG weight;
    BYTE charset;
  } cases[] = {
      {u"Arial,20,700,0", u"Arial", 20, 700, 0},
      {u"MS Gothic,16,400,128", u"MS Gothic", 16, 400, 128},
      {u"Face", u"Face", 7, 7, 7},            // missing fields stay
      {u"Face,x,700", u"Face", 0, 700, 7},    // no number gives 0
      {u"Face,1,2,511", u"Face", 1, 2, 255},  // the low byte of the character set
      {u"Face,1,2,3,4,5", u"Face", 1, 2, 3},  // four fields at most
      {u"0123456789012345678901234567890,1,2,3", u"0123456789012345678901234567890", 1, 2, 3},
      {u"01234567890123456789012345678901,1,2,3", u"", 7, 7, 7},  // 32 characters end the reading
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    LOGFONTW font{};
    font.lfHeight = 7;
    font.lfWeight = 7;
    font.lfCharSet = 7;
    ParseFontSpec(c.text, font);
    EXPECT_EQ(Face(font), c.face);
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWeight, c.weight);
    EXPECT_EQ(font.lfCharSet, c.charset);
  }
}

TEST(FontSpecTest, CompleteLogFontFillsOnlyWhatIsZero) {
  LOGFONTW other{};
  other.lfHeight = 12;
  other.lfWidth = 6;
  other.lfWeight = 400;
  other.lfItalic = 1;
  other.lfCharSet = 161;
  other.lfQuality = 1;
  std::copy_n(u"Other", 6, other.lfFaceName);

  LOGFONTW sized{};
  sized.lfHeight = 20;
  sized.lfWidth = 9;
  sized.lfQuality = 4;
  CompleteLogFont(sized, other);
  EXPECT_EQ(sized.lfHeight, 20);
  EXPECT_EQ(sized.lfWidth, 0);  // a height of its own drops the width
  EXPECT_EQ(sized.lfWeight, 400);
  EXPECT_EQ(sized.lfItalic, 1);
  EXPECT_EQ(sized.lfCharSet, 161);
  EXPECT_EQ(sized.lfQuality, 4);
  EXPECT_EQ(Face(sized), u"Other");

  LOGFONTW empty{};
  std::copy_n(u"Mine", 5, empty.lfFaceName);
  CompleteLogFont(empty, other);
  EXPECT_EQ(empty.lfHeight, 12);
  EXPECT_EQ(empty.lfWidth, 0);  // the height taken is a height: the width goes
  EXPECT_EQ(Face(empty), u"Mine");
}

}  // namespace
}  // namespace rollout
