/*
 * Covers the rules behind the configuration sheet: margin units, the country's default margin,
 * acceptable passwords and the built-in texts. The country test writes the registry value that
 * platform::UserCountryCode() is expected to read, and the text test changes the shared language
 * file and closes it again.
 */
#include <gtest/gtest.h>

#include "copyrelay/config_logic.h"
#include "copyrelay/texts.h"
#include "platform/locale.h"
#include "platform/registry_key.h"
#include "platform_testing/fresh_root.h"

namespace copyrelay {
namespace {

// Values are hundredths of an inch or tenths of a millimetre, capped at 118 and 300. Negative and
// unreadable input gives 0.
TEST(ConfigLogicTest, MarginsAreTypedAndShownInTheUnitOfTheCountry) {
  const struct {
    const char* typed;
    bool metric;
    int value;
    const char* shown;
  } cases[] = {
      {"0.5", false, 50, "0.50"},  {"1.19", false, 118, "1.18"},  // above the inch maximum
      {"0.29", false, 28, "0.28"},                                // 0.29 x 100 is a hair below 29: truncated
      {"4.2", true, 42, "4.2"},    {"31", true, 300, "30.0"},    {"-3", true, 0, "0.0"},
      {"abc", false, 0, "0.00"},   {"0.05", false, 5, "0.05"},
  };
  for (const auto& c : cases) {
    const int value = ParseMargin(c.typed, c.metric);
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(FormatMargin(value, c.metric), c.shown) << c.typed;
  }
}

TEST(ConfigLogicTest, TheCountryPicksTheMarginUnitAndDefault) {
  const struct {
    const char* country;
    bool metric;
    int margin;
  } cases[] = {{"1", false, 17}, {"2", false, 17}, {"52", false, 17}, {"599", false, 17},
               {"44", true, 42}, {"49", true, 42}, {"600", true, 42}, {"0", true, 42}};
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Control Panel\\International"), ERROR_SUCCESS);
  for (const auto& c : cases) {
    const std::string text = c.country;
    // Copying char by char into UTF-16 works because the codes are plain ASCII digits.
    ASSERT_EQ(key.WriteString(u"iCountry", std::u16string(text.begin(), text.end())), ERROR_SUCCESS);
    EXPECT_EQ(IsMetricCountry(platform::UserCountryCode()), c.metric) << c.country;
    EXPECT_EQ(DefaultMargin(IsMetricCountry(platform::UserCountryCode())), c.margin) << c.country;
  }
}

TEST(ConfigLogicTest, OnlyPasswordsTheCodecScramblesCanBeRegistered) {
  EXPECT_TRUE(IsRegistrablePassword("s3cret pass", "bob", "\\\\PC\\scans"));
  // An empty password is allowed.
  EXPECT_TRUE(IsRegistrablePassword("", "bob", "\\\\PC\\scans"));
  EXPECT_FALSE(IsRegistrablePassword("caf\xC3\xA9", "bob", "\\\\PC\\scans"));     // outside ASCII
  EXPECT_FALSE(IsRegistrablePassword(std::string(33, 'x'), "bob", "\\\\PC\\s"));  // above 32 bytes
}

TEST(ConfigLogicTest, TextsComeFromTheStringTableWithoutALanguageFile) {
  OpenLanguageFile(platform_testing::CurrentRoot() / "Copyrelay.lrc");  // missing: no error
  EXPECT_EQ(ResourceText(IDS_TITLE), "Copy Relay");
  EXPECT_EQ(ResourceText(IDS_PRINT_ERROR), "Print error occurred.\nTry again?");
  // Starts non-empty to show that a failed lookup clears the caller's string.
  std::string text = "x";
  EXPECT_FALSE(LoadResourceText(999, text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(GetLanguageVersion(), "-");
  OpenLanguageFile({});
}

}  // namespace
}  // namespace copyrelay
