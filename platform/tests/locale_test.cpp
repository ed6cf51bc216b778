/*
 * Checks which source answers a locale query: the user's and the system's registry keys first,
 * then the locale named in the environment. The environment side needs real locale data, so
 * localedef builds three locales under the test root, LOCPATH points to them and LC_ALL picks one
 * at a time. The registry tests hold LC_ALL at "C", whose answers differ from the values they
 * write, so a result shows where it came from. Buffer sizes, error codes and the mapping of locale
 * names to language numbers are checked as well.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

extern char** environ;

namespace {

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv(name)) previous_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  void Set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

 private:
  const char* name_;
  // Empty means the variable was not set at all, so the destructor removes it instead of leaving
  // it set to an empty string.
  std::optional<std::string> previous_;
};

std::u16string Info(LCID locale, LCTYPE type) {
  WCHAR text[16] = {};
  return GetLocaleInfoW(locale, type, text, 16) > 0 ? std::u16string(text) : u"<failed>";
}

// Compiles the locales with localedef into `folder`, all at once.
void CompileLocales(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::vector<pid_t> children;
  for (const std::string& name : names) {
    // "en_US.UTF-8" gives the input "en_US" and an output folder that keeps the full name. Both
    // strings must outlive the spawn call, since argv only points into them.
    const std::string input = name.substr(0, name.find('.')), output = (folder / name).string();
    std::vector<char*> argv = {const_cast<char*>("localedef"),
                               const_cast<char*>("-i"),
                               const_cast<char*>(input.c_str()),
                               const_cast<char*>("-f"),
                               const_cast<char*>("UTF-8"),
                               const_cast<char*>(output.c_str()),
                               nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawnp(&child, "localedef", nullptr, nullptr, argv.data(), environ), 0) << name;
    children.push_back(child);
  }
  // Waiting starts after the last spawn, so the compiles overlap, and no locale is still being
  // written when this loop ends.
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "localedef ended with " << status;
  }
}

TEST(Locale, TheEnvironmentsLocaleAnswersWhereTheRegistryIsSilent) {
  const std::filesystem::path locales = platform_testing::CurrentRoot() / "locales";
  std::filesystem::create_directories(locales);
  CompileLocales(locales, {"en_US.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8"});
  const ScopedEnv path("LOCPATH", locales.string());
  ScopedEnv all("LC_ALL", "C");
  const struct {
    const char* locale;
    std::u16string country, measure;
    LANGID language;
  } cases[] = {{"en_US.UTF-8", u"1", u"1", 0x0409},
               {"de_DE.UTF-8", u"49", u"0", 0x0407},
               {"ja_JP.UTF-8", u"81", u"0", 0x0411},
               {"C", u"0", u"0", 0x0409}};
  for (const auto& c : cases) {
    // Set leaves previous_ alone, so the destructor still restores the value from before the test.
    all.Set(c.locale);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), c.country) << c.locale;
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), c.measure) << c.locale;
    EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), c.country) << c.locale;
    EXPECT_EQ(GetSystemDefaultLangID(), c.language) << c.locale;
  }
}

TEST(Locale, TheRegistrysValuesComeFirst) {
  const ScopedEnv all("LC_ALL", "C");
  platform::RegistryKey user, system;
  ASSERT_EQ(user.Create(HKEY_CURRENT_USER, u"Control Panel\\International"), ERROR_SUCCESS);
  ASSERT_EQ(user.WriteString(u"iCountry", u"44"), ERROR_SUCCESS);
  ASSERT_EQ(user.WriteString(u"iMeasure", u"1"), ERROR_SUCCESS);
  ASSERT_EQ(system.Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language"), ERROR_SUCCESS);
  ASSERT_EQ(system.WriteString(u"Default", u"0411"), ERROR_SUCCESS);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"44");
  // Locale 0 is answered from the user's key too: "1", where "C" would give "0".
  EXPECT_EQ(Info(0, LOCALE_IMEASURE), u"1");
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0411);
  // The system's and the locale's own values are no user's settings.
  EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), u"0");
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_NOUSEROVERRIDE), u"0");
  // A default that is no language number leaves it to the environment.
  ASSERT_EQ(system.WriteString(u"Default", u"German"), ERROR_SUCCESS);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
}

TEST(Locale, TheBufferRulesOfGetLocaleInfo) {
  const ScopedEnv all("LC_ALL", "C");
  platform::RegistryKey user;
  ASSERT_EQ(user.Create(HKEY_CURRENT_USER, u"Control Panel\\International"), ERROR_SUCCESS);
  ASSERT_EQ(user.WriteString(u"iCountry", u"358"), ERROR_SUCCESS);
  // "358" needs three characters and the terminating NUL, so a size of 0 reports 4, a size of 3 is
  // too small and a size of 4 fits exactly.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 4);
  WCHAR wide[4] = {};
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, wide, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, wide, 4), 4);
  EXPECT_EQ(std::u16string(wide), u"358");
  char narrow[4] = {};
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, narrow, 4), 4);
  EXPECT_STREQ(narrow, "358");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x0002 /* LOCALE_SLANGUAGE */, wide, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_ICOUNTRY, wide, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Locale, LanguageNamesThroughTheTable) {
  // The codeset after the dot does not matter, but a modifier does: "sr_RS@latin" has its own
  // number. "de_BE" gets 0x0407, the number de_DE has in the test above, and a bare "fr" is
  // enough. Unknown names, "C", "POSIX", an empty name and null all end at 0x0409.
  const struct {
    const char* name;
    LANGID id;
  } cases[] = {{"pt_BR.UTF-8", 0x0416}, {"pt_PT", 0x0816}, {"zh_TW.Big5", 0x0404},  {"sr_RS@latin", 0x281A},
               {"de_BE.UTF-8", 0x0407}, {"fr", 0x040C},    {"xx_YY.UTF-8", 0x0409}, {"C", 0x0409},
               {"POSIX", 0x0409},       {"", 0x0409},      {nullptr, 0x0409}};
  for (const auto& c : cases) EXPECT_EQ(platform::LangIdOfLocaleName(c.name), c.id) << (c.name ? c.name : "null");
}

}  // namespace
