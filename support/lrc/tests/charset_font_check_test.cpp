#include <gtest/gtest.h>

#include "lrc/lrc_file.h"
#include "lrc_testing/scoped_font_config.h"

namespace {

TEST(IsCharsetFontInstalled, AsksTheFontConfigurationForTheCharacterSetsScript) {
  // A Latin, Greek and Cyrillic font without Hebrew, Thai or the East Asian scripts.
  const auto fonts = lrc_testing::ScopedFontConfig::WithInstalledFont("DejaVu Sans Mono", "Book");
  struct Case {
    DWORD charset;
    bool shown;
  };
  const Case cases[] = {
      {0, true},    {0x100, true},  // ANSI; only the low byte counts
      {1, true},    {204, true},   {161, true},  {238, true},  {162, true},  {186, true}, {177, false},
      {222, false}, {128, false},  {129, false}, {134, false}, {136, false}, {99, false},  // no such character set
  };
  for (const Case& c : cases) EXPECT_EQ(lrc::IsCharsetFontInstalled(c.charset), c.shown) << c.charset;
}

TEST(IsCharsetFontInstalled, NoFontShowsAnythingWhenNoneIsInstalled) {
  const auto fonts = lrc_testing::ScopedFontConfig::WithoutFonts();
  EXPECT_FALSE(lrc::IsCharsetFontInstalled(0));
  EXPECT_FALSE(lrc::IsCharsetFontInstalled(1));
}

}  // namespace
