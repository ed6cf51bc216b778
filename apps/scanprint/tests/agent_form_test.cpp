/*
 * Checks the text formats exchanged with the device: form encoding, the search for values in the
 * folder list, address normalization and the form that is posted back. The cases compare whole
 * results, so a change in field order or escaping shows up here.
 */
#include <gtest/gtest.h>

#include "copyrelay/agent_form.h"

namespace copyrelay {
namespace {

TEST(AgentFormTest, FormEncodingKeepsOnlyItsSafeBytes) {
  // Each pair is checked in both directions, so encoding must use upper-case hex digits, and a
  // space must become "+".
  const struct {
    std::string text, encoded;
  } cases[] = {
      {"AZaz09*-._", "AZaz09*-._"},   {"a b", "a+b"},         {"\\\\PC1\\scans", "%5C%5CPC1%5Cscans"},
      {"x+y&z=~", "x%2By%26z%3D%7E"}, {"\xC3\xA9", "%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlEncodeForm(c.text), c.encoded) << c.text;
    EXPECT_EQ(UrlDecode(c.encoded), c.text) << c.encoded;
  }
  EXPECT_EQ(UrlDecode("a%2fb%2F"), "a/b/");
  EXPECT_EQ(UrlDecode("ab%4"), "ab");  // a "%" without two hex digits ends the value
  EXPECT_EQ(UrlDecode("ab%zzcd"), "ab");
  // The account is followed directly by the encoded path, with no separator.
  EXPECT_EQ(AgentPasswordKeyText("bob", "\\\\PC1\\scans"), "bob%5C%5CPC1%5Cscans");
}

TEST(AgentFormTest, ValuesAreFoundByAPlainSearchAndAddressesNormalized) {
  const std::string body = "status1=1&ip1=010.001.002.003&name1=Sales+%26+Co&path1=%5C%5CPC1%5Cs&password1=a%0D%0Ab";
  EXPECT_EQ(AgentFormValue(body, "name1"), "Sales & Co");
  EXPECT_EQ(AgentFormValue(body, "password1"), "ab");  // CR LF removed
  EXPECT_EQ(AgentFormValue(body, "account1"), "");
  EXPECT_EQ(AgentFormInt("12abc"), 12);
  EXPECT_EQ(AgentFormInt("x"), 0);
  // Leading zeros are dropped and absent parts become 0, but an empty address stays empty.
  const struct {
    const char* text;
    const char* normal;
  } addresses[] = {{"010.001.002.003", "10.1.2.3"}, {"192.168.1", "192.168.1.0"}, {"", ""}, {"7", "7.0.0.0"}};
  for (const auto& a : addresses) EXPECT_EQ(NormalizeIPv4(a.text), a.normal) << a.text;

  const AgentSetupPage page = ParseAgentList(body + "&version=v9");
  EXPECT_EQ(page.places[0].status, 1);
  EXPECT_EQ(page.places[0].ip, "10.1.2.3");
  EXPECT_EQ(page.places[0].path, "\\\\PC1\\s");
  EXPECT_EQ(page.places[1].ip, "");
  EXPECT_EQ(page.version, "v9");
  // Without a version field the version is empty, which ReadAgentList() treats as "no list".
  EXPECT_EQ(ParseAgentList(body).version, "");
}

TEST(AgentFormTest, TheFormListsEveryPlaceInTheDevicesOrder) {
  std::array<AgentFormPlace, kPlaceCount> places;
  places[1] = {"10.0.0.5", "\\\\PC\\s", "ann", "SCR", "Tray"};
  const auto form = AgentSetupForm(places, "3");
  // Five places with five fields each, plus the version: 5 x 5 + 1 = 26.
  ASSERT_EQ(form.size(), 26u);
  EXPECT_EQ(form[0].first, "ip1");
  // Entries 5 to 9 belong to the second place.
  const std::vector<std::pair<std::string, std::string>> second(form.begin() + 5, form.begin() + 10);
  EXPECT_EQ(
      second,
      (std::vector<std::pair<std::string, std::string>>{
          {"ip2", "10.0.0.5"}, {"path2", "\\\\PC\\s"}, {"account2", "ann"}, {"password2", "SCR"}, {"name2", "Tray"}}));
  EXPECT_EQ(form.back(), (std::pair<std::string, std::string>{"version", "3"}));
}

}  // namespace
}  // namespace copyrelay
