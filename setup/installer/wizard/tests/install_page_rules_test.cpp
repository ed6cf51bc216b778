// Where the installation pages lead, over module lists in the states the engine gives them.
#include "rollout_ui/install_page_rules.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <vector>

#include "rollout/module_list.h"

namespace rollout {
namespace {

constexpr DWORD kInstalled = 0x01;
// An older product is an installed one too, so the flag is added to the installed bit and not used
// alone.
constexpr DWORD kOlder = 0x01 | kProductOlderVersion;

struct Row {
  int id;
  // With the defaults, {1} is module 1 unchecked and not installed, and {16, 1, kInstalled} is
  // module 16 checked and installed.
  int selected = 0;
  DWORD state = 0;
};

// A module list of catalogue rows; `pdlMatches` names the installed combined drivers of their own
// printer language.
class TestList {
 public:
  explicit TestList(const std::vector<Row>& rows, std::set<int> pdlMatches = {}) : pdlMatches_(std::move(pdlMatches)) {
    for (const Row& row : rows) {
      ModuleData data;
      data.entry = ModuleCatalogue::Find(row.id);
      data.selected = row.selected;
      data.productState = row.state;
      list_.Append(data);
    }
  }
  const ModuleList& operator*() const { return list_; }
  bool Matches(int id) const { return pdlMatches_.count(id) != 0; }

 private:
  std::set<int> pdlMatches_;
  // Declared before list_, which is given a reference to it. The list's predicate captures this
  // object, so a TestList has to stay where it was built.
  std::recursive_mutex lock_;
  ModuleList list_{lock_, [this](int id) { return Matches(id); }};
};

TEST(InstallPageRulesTest, SetupChainVisitsOnlyTheNeededPagesInOrder) {
  // With every need set the page after position n is the chain's own page n, so the arrays show
  // the whole order. The network chain ends at 5 and the local one at 23.
  const SetupNeeds all{true, true, true, true, true};
  const int networkAfter[] = {10, 11, 12, 13, 4, 5};
  const int localAfter[] = {22, 34, 35, 23};
  for (int order = 0; order < 6; ++order) EXPECT_EQ(NetworkSetupPageAfter(all, order), networkAfter[order]) << order;
  for (int order = 0; order < 4; ++order) EXPECT_EQ(LocalSetupPageAfter(all, order), localAfter[order]) << order;

  const struct {
    const char* what;
    SetupNeeds needs;
    int network, local;
  } cases[] = {
      {"nothing", {}, 5, 23},
      {"folder", {.installFolder = true}, 10, 22},
      {"program folder", {.programFolder = true}, 11, 34},
      {"start-up: no local page", {.startup = true}, 12, 23},
      {"shortcut", {.shortcut = true}, 13, 35},
      {"address: no local page", {.deviceAddress = true}, 4, 23},
  };
  // From position 0 a single need gives its own page. Start-up has page 12 on the network; the
  // local chain has no such page and runs through to 23.
  for (const auto& c : cases) {
    EXPECT_EQ(NetworkSetupPageAfter(c.needs, 0), c.network) << c.what;
    EXPECT_EQ(LocalSetupPageAfter(c.needs, 0), c.local) << c.what;
  }
  // Past a page the chain goes on from the next one.
  EXPECT_EQ(NetworkSetupPageAfter({.installFolder = true, .deviceAddress = true}, 1), 4);
  // Position 2 itself is still looked at: the folder at position 0 is passed over though needed,
  // and the shortcut at position 2 gives page 35.
  EXPECT_EQ(LocalSetupPageAfter({.installFolder = true, .shortcut = true}, 2), 35);
}

TEST(InstallPageRulesTest, DriverAndUtilityNext) {
  const struct {
    const char* what;
    std::vector<Row> rows;
    bool network;
    // utilityPage is where unchecked utilities lead; 0 stands for the utility page itself, which
    // has no further one.
    int installStep, utilityPage;
    // A page of -1 means stay and show the message, here 40008 for nothing to install.
    PageMove move;
  } cases[] = {
      {"scanner only: straight to the confirmation", {{11, 1}}, true, -1, 30, {5}},
      {"printer driver asks for the address", {{1, 1}, {11, 1}}, true, -1, 30, {4}},
      {"a utility asks for its folder first", {{1, 1}, {13, 1}, {16, 1}}, true, -1, 30, {10}},
      {"an installed selection is not pending", {{16, 1, kInstalled}}, true, -1, 30, {-1, 40008}},
      {"nothing checked", {{1}, {11}}, true, -1, 30, {-1, 40008}},
      {"InstallStep 2 sends page 9 to 30 with nothing checked", {{1}, {13}, {14}}, true, 2, 30, {30}},
      {"and page 17 to 31", {{1}, {13}, {14}}, true, 2, 31, {31}},
      {"page 30 itself needs a pending module", {{1}, {13}, {14}}, true, 2, 0, {-1, 40008}},
      {"page 30 with the monitor checked", {{1}, {13, 1}, {14, 1}}, true, 2, 0, {10}},
      {"InstallStep 2 with every utility installed", {{1, 1}, {13}, {14, 0, kInstalled}}, true, 2, 30, {4}},
      {"InstallStep 1 keeps utilities in step 1", {{1, 1}, {13}, {14}}, true, 1, 30, {4}},
      {"local driver", {{6, 1}}, false, -1, 33, {23}},
      // Local lists never lead to the start-up or address pages, whatever flags a module has.
      {"local with start-up and address flags", {{1, 1}, {12, 1}}, false, -1, 33, {23}},
      {"local with folder and shortcut flags", {{6, 1}, {16, 1}}, false, -1, 33, {22}},
      {"local nothing checked", {{6}}, false, -1, 33, {-1, 40008}},
      {"local InstallStep 2", {{6}, {17}, {15}}, false, 2, 32, {32}},
  };
  // With InstallStep 2, the printer driver checked and module 14 installed, the row of 13 is
  // neither checked nor installed and still does not call for page 30: the chain goes to the
  // address page 4.
  for (const auto& c : cases) {
    const TestList list(c.rows);
    const PageMove move = ModuleChoiceNext(*list, c.network, c.installStep, c.utilityPage);
    EXPECT_EQ(move.page, c.move.page) << c.what;
    EXPECT_EQ(move.message, c.move.message) << c.what;
  }
}

TEST(InstallPageRulesTest, AddOrUpdateNext) {
  const struct {
    const char* what;
    std::vector<Row> rows;
    bool network;
    // Choice 1 is update and 2 is add, as the pages store them.
    int installStep, choice, page;
  } cases[] = {
      {"add with everything installed", {{1, 0, kInstalled}, {11, 0, kInstalled}}, true, -1, 2, 27},
      {"update with nothing older", {{1, 0, kInstalled}, {11}}, true, -1, 1, 27},
      {"update with an older driver", {{1, 0, kOlder}, {11}}, true, -1, 1, 16},
      {"add with a driver to install", {{1, 0, kInstalled}, {11}}, true, -1, 2, 17},
      {"add with only a step-2 utility", {{1, 0, kInstalled}, {13}, {14}}, true, 2, 2, 31},
      {"add, InstallStep unset", {{1, 0, kInstalled}, {13}, {14}}, true, -1, 2, 17},
      {"local add with everything installed", {{6, 0, kInstalled}}, false, -1, 2, 28},
      {"local add", {{6, 0, kInstalled}, {17}}, false, -1, 2, 19},
      {"local add, step-2 only", {{6, 0, kInstalled}, {15}}, false, 2, 2, 33},
      {"local update, older", {{6, 0, kOlder}}, false, -1, 1, 20},
      {"local update, nothing older", {{6, 0, kInstalled}, {17}}, false, -1, 1, 28},
  };
  // The step decides between two add pages for the same rows: {1} installed with {13} and {14}
  // left gives 31 under InstallStep 2 and 17 when it is unset.
  for (const auto& c : cases) {
    const TestList list(c.rows);
    EXPECT_EQ(AddOrUpdateNext(*list, c.network, c.installStep, c.choice), c.page) << c.what;
  }

  EXPECT_EQ(UpdateInstallNext(0), 26);
  EXPECT_EQ(UpdateInstallNext(2), 7);
}

TEST(InstallPageRulesTest, RowsByInstallStep) {
  const TestList list({{1}, {13}, {14}, {15}});
  // The results are row indexes and not module ids: 0 is module 1, and 1 to 3 are 13, 14 and 15.
  // Only InstallStep 2 splits them; -1 and 1 put the whole list into step 1.
  EXPECT_EQ(ModuleRowsOfStep(*list, -1, 1), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(ModuleRowsOfStep(*list, 1, 1), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(ModuleRowsOfStep(*list, 2, 1), (std::vector<std::size_t>{0}));
  EXPECT_EQ(ModuleRowsOfStep(*list, 2, 2), (std::vector<std::size_t>{1, 2, 3}));
}

// An installed PCL6 combined driver whose product says PCL5e: the local add list shows it
// unchecked and disabled, the local driver list checked and disabled.
TEST(InstallPageRulesTest, InstalledCombinedDriverOfAnotherLanguage) {
  const std::vector<Row> rows = {{7}, {8, 0, kInstalled}, {17, 1}};
  // Same rows, two answers for module 8: otherPdl matches nothing, ownPdl names 8 as a driver of
  // its own language.
  const TestList otherPdl(rows), ownPdl(rows, {8});
  const struct {
    const char* what;
    const TestList& list;
    std::size_t row;
    bool localAdded;
    ItemState state;
  } cases[] = {
      {"added list, PCL6 of PCL5e", otherPdl, 1, true, {false, false}},
      {"driver list, PCL6 of PCL5e", otherPdl, 1, false, {true, false}},
      {"added list, PCL5e beside it stays installable", otherPdl, 0, true, {false, true}},
      {"selected module", otherPdl, 2, false, {true, true}},
      {"added list, PCL6 of its own language", ownPdl, 1, true, {true, false}},
      {"a sibling of its own language blocks PCL5e", ownPdl, 0, true, {false, false}},
      {"driver list, blocked PCL5e", ownPdl, 0, false, {false, false}},
  };
  for (const auto& c : cases) {
    // For row 1 of otherPdl the result turns on localAdded alone: unchecked when true, checked
    // when false, disabled in both. In ownPdl the matching 8 also disables row 0, module 7.
    const ItemState state = ModuleRowState(*c.list, c.row, c.localAdded, [&](int id) { return c.list.Matches(id); });
    EXPECT_EQ(state.checked, c.state.checked) << c.what;
    EXPECT_EQ(state.enabled, c.state.enabled) << c.what;
  }
}

}  // namespace
}  // namespace rollout
