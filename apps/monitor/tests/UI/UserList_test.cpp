/*
 * Loads users over HTTP from a simulated device and checks the rows the list makes of them. Each
 * test sets the device's users, calls `Load` and reads the cells; a change on the device shows
 * only after the next `Load`.
 */
#include "UI/UserListCtrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <set>

#include "devicesim_testing/simulator_fixture.h"
#include "platform/format.h"

namespace {

using namespace Watchpost;

// The user list of the wizard's page against the simulated device's users.
class UserListTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    IS::Config config;
    for (std::size_t record = 0; record < IS::Config::kRecordCount; ++record)
      config[static_cast<IS::Config::Record>(record)] = {5000, 0, 5000, 5000};
    IS::SetConfig(config);
    list_.SetSource(&source_);
    // The order of adding gives the column numbers the tests pass to `Cell`: 0 for the number, 1
    // for the name.
    list_.AddColumn(UI::UserListCtrl::CreateColumn("IndexColumn", source_, 80));
    list_.AddColumn(UI::UserListCtrl::CreateColumn("NameColumn", source_, 380));
  }

  // `count` users; user i (from 1) is "user<i>", with the display name "Name <i>" unless i is
  // in `nameless`.
  void SetUsers(int count, std::set<int> nameless = {}) {
    GetDevice().Update([&](devicesim::DeviceState& state) {
      state.users.clear();
      for (int i = 1; i <= count; ++i)
        state.users.push_back(
            {platform::Format("user%d", i), "pw", nameless.count(i) ? "" : platform::Format("Name %d", i), "staff"});
    });
  }

  // An exception from the source leaves before the list is updated, so a test of a failed load has
  // to call `Update` itself.
  void Load() {
    source_.Load(MonitoredEntry::MFP(u"printer", u"127.0.0.1", HttpPort(), HttpsPort(), false));
    list_.Update();
  }

  std::u16string Cell(int row, int column) {
    return list_.model()->index(row, column).data().toString().toStdU16String();
  }

  // Declared before the list, which refers to it and is therefore destroyed first.
  UI::UserListSource source_;
  UI::UserListCtrl list_;
};

TEST_F(UserListTest, NoUsersGiveAnEmptyList) {
  SetUsers(0);
  Load();
  EXPECT_EQ(list_.model()->rowCount(), 0);
  EXPECT_EQ(list_.GetSelectedRow(), -1);
}

TEST_F(UserListTest, NumbersHaveThreeDigitsAndNamesFallBackToTheUserName) {
  // Three digits are a minimum: 7 is padded to "007", while 1234 keeps all four. User i is in row
  // i - 1, so the nameless user 7 is in row 6.
  SetUsers(1234, {7});
  Load();
  ASSERT_EQ(list_.model()->rowCount(), 1234);
  EXPECT_EQ(Cell(0, 0), u"001");
  EXPECT_EQ(Cell(6, 0), u"007");
  EXPECT_EQ(Cell(6, 1), u"user7") << "no display name";
  EXPECT_EQ(Cell(7, 1), u"Name 8");
  EXPECT_EQ(Cell(1233, 0), u"1234");
  EXPECT_EQ(list_.model()->headerData(0, Qt::Horizontal).toString(), "No.");

  list_.findChild<QHeaderView*>()->sectionClicked(0);
  EXPECT_EQ(Cell(0, 0), u"1234") << "the first click sorts from the highest number down";
}

TEST_F(UserListTest, ReloadKeepsThePositionOrFallsBackToTheFirstRow) {
  SetUsers(5);
  Load();
  list_.SelectRow(3);
  // Row 3 still exists with four users, so the selection stays there. Leaving user 4 nameless
  // makes the cell differ from the earlier "Name 4", which proves the new answer is shown.
  SetUsers(4, {4});
  Load();
  EXPECT_EQ(list_.GetSelectedRow(), 3);
  EXPECT_EQ(Cell(3, 1), u"user4") << "the user at the same position of the new answer";

  // With two users row 3 is gone, and the selection falls back to row 0.
  SetUsers(2);
  Load();
  EXPECT_EQ(list_.GetSelectedRow(), 0);
}

TEST_F(UserListTest, AFailedLoadKeepsTheUsers) {
  SetUsers(3);
  Load();
  Faults().Set("/cgi-bin/GetUserList.cgi", devicesim::Fault::WithStatus(500));
  EXPECT_ANY_THROW(Load());
  // Refreshes the list from the source after the failure; the three rows show that the source did
  // not clear its users before the request failed.
  list_.Update();
  EXPECT_EQ(list_.model()->rowCount(), 3);
}

}  // namespace
