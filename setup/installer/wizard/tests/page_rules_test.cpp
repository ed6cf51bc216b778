// The next-page tables of the connection and installation type pages, and the top menu's places.
#include "rollout_ui/page_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace rollout {
namespace {

// In listState, 1 means all modules are installed, 2 some and 3 none. In addOrUpdate, 1 is update
// and 2 is add. The function returns the choice along with the page because the state can force
// it.
TEST(PageRulesTest, PageAfterTheConnection) {
  // State 3 and the unknown state hand the incoming choice back unchanged. State 1 sets update.
  // State 2 with something installable sets add unless update was already chosen, and without it
  // falls back to update. An older installed module then picks 16 or 20 instead of 27 or 28.
  const struct {
    const char* what;
    ConnectionFacts facts;
    int page, addOrUpdate;
  } cases[] = {
      {"network, none installed", {.network = true, .listState = 3, .addOrUpdate = 0}, 3, 0},
      {"network, all installed, older", {.network = true, .listState = 1, .hasOlderInstalled = true}, 16, 1},
      {"network, all installed", {.network = true, .listState = 1}, 27, 1},
      {"network, some, installable", {.network = true, .listState = 2, .hasInstallable = true}, 15, 2},
      {"network, some, installable, update kept",
       {.network = true, .listState = 2, .hasInstallable = true, .addOrUpdate = 1},
       15,
       1},
      {"network, some, nothing installable", {.network = true, .listState = 2}, 27, 1},
      {"local, none installed", {.listState = 3, .addOrUpdate = 2}, 3, 2},
      {"local, all installed, older", {.listState = 1, .hasOlderInstalled = true}, 20, 1},
      {"local, all installed", {.listState = 1}, 28, 1},
      {"local, some, installable", {.listState = 2, .hasInstallable = true}, 18, 2},
      {"local, some, nothing installable, older", {.listState = 2, .hasOlderInstalled = true}, 20, 1},
      {"unknown state", {.listState = 0, .addOrUpdate = 2}, -1, 2},
  };
  for (const auto& c : cases) {
    const NextPage next = NextPageAfterConnection(c.facts);
    EXPECT_EQ(next.page, c.page) << c.what;
    EXPECT_EQ(next.addOrUpdate, c.addOrUpdate) << c.what;
  }
}

// A custom installation is decided by the install step and what is installable in it, a typical
// one by the first page still needed.
TEST(PageRulesTest, PageAfterTheInstallationType) {
  // Typical rows with two needs fix the order: the installation folder wins over the device
  // address (10, not 4), the program folder over the shortcut (11, not 13). For custom rows, step
  // 2 gets its own page, 32 or 30, only when the step is set; with -1 the local answer stays 21
  // although step 2 has something installable.
  const struct {
    const char* what;
    InstallationFacts facts;
    int page;
  } cases[] = {
      {"custom local, step unset", {.custom = true, .installStep = -1, .installableInStep2 = true}, 21},
      {"custom local, step 1", {.custom = true, .installStep = 1, .installableInStep1 = true}, 21},
      {"custom local, step 2 only", {.custom = true, .installStep = 1, .installableInStep2 = true}, 32},
      {"custom local, nothing", {.custom = true, .installStep = 1}, 21},
      {"custom network, step 2 only",
       {.custom = true, .network = true, .installStep = 2, .installableInStep2 = true},
       30},
      {"custom network, step unset", {.custom = true, .network = true, .installableInStep2 = true}, 9},
      {"custom network, step 1", {.custom = true, .network = true, .installStep = 1, .installableInStep1 = true}, 9},
      {"typical network, folder first", {.network = true, .needsInstallFolder = true, .needsDeviceAddress = true}, 10},
      {"typical network, program folder", {.network = true, .needsProgramFolder = true, .needsShortcut = true}, 11},
      {"typical network, start-up", {.network = true, .needsStartup = true}, 12},
      {"typical network, shortcut", {.network = true, .needsShortcut = true}, 13},
      {"typical network, address", {.network = true, .needsDeviceAddress = true}, 4},
      {"typical network, nothing", {.network = true}, 5},
      {"typical local, folder", {.needsInstallFolder = true}, 22},
      {"typical local, program folder", {.needsProgramFolder = true}, 34},
      {"typical local, start-up has no page", {.needsStartup = true}, 23},
      {"typical local, shortcut", {.needsShortcut = true}, 35},
      {"typical local, nothing", {}, 23},
  };
  for (const auto& c : cases) EXPECT_EQ(NextPageAfterInstallation(c.facts), c.page) << c.what;
}

TEST(PageRulesTest, MenuButtonsMoveUpIntoFreeSlots) {
  // By their second number, the top, the slots run 8022 (120), 8224 (160), 8023 (200), 8024 (280),
  // which is not the order of their ids. The blank in 8224 must not upset the parsing.
  const std::map<UINT, std::u16string> shipped = {
      {8022, u"40,120,300,60"}, {8023, u"40,200,300,60"}, {8024, u"40,280,300,60"}, {8224, u"40, 160,300,60"}};
  std::map<UINT, std::u16string> strings;
  // Captures the map by reference, so each later change to strings is seen without building a new
  // lookup.
  const StringLookup lookup = [&](UINT id) -> std::optional<std::u16string> {
    const auto found = strings.find(id);
    return found == strings.end() ? std::nullopt : std::optional(found->second);
  };
  // Shown buttons take the slots from the top in the order install, options, settings, manual, and
  // a hidden one gets 0. Without install and options, settings moves to 8022 and the manual to
  // 8224. Without string 8224, install holds 8022, so settings gets 8023 and the manual 8024.
  const struct {
    const char* what;
    bool with8224, install, options, settings, manual;
    MenuSlots places;
  } cases[] = {
      {"everything", true, true, true, true, true, {8224, 8023, 8024}},
      {"no module: the next button takes the install slot", true, false, false, true, true, {0, 8022, 8224}},
      {"DeviceSetting 0: the manual moves up", true, true, false, false, true, {0, 0, 8224}},
      {"no string 8224", false, true, false, true, true, {0, 8023, 8024}},
  };
  for (const auto& c : cases) {
    // Starts from the full set again, since an earlier row may have erased 8224.
    strings = shipped;
    if (!c.with8224) strings.erase(8224);
    const MenuSlots places = ArrangeMenuSlots(c.install, c.options, c.settings, c.manual, lookup, lookup);
    EXPECT_EQ(places.options, c.places.options) << c.what;
    EXPECT_EQ(places.settings, c.places.settings) << c.what;
    EXPECT_EQ(places.manual, c.places.manual) << c.what;
  }
  strings = {{8022, u"0,300,1,1"}, {8023, u"0,100,1,1"}, {8024, u"nocomma"}};
  // The tops are 100 for 8023 and 300 for 8022. 8024 has no readable top and follows them, and the
  // empty id 0 comes last.
  EXPECT_EQ(SortRectIdsByTop({8022, 8024, 8023, 0}, lookup), (std::array<UINT, 4>{8023, 8022, 8024, 0}));
}

}  // namespace
}  // namespace rollout
