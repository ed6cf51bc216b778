// Reading and registering the device's scan-to-folder list against the simulated device.
#include "copyrelay/config_logic.h"
#include "platform/version.h"
#include "tray_fixture.h"

namespace copyrelay::testing {
namespace {

// Reads the simulated device's list into the tray's slots and registers changed ones back. Slot i
// is place i + 1 in the form and section Folder(i + 1) in the profile. The list's version ties the
// two steps together: a form carries the version that was read, and an accepted one raises it.
class RegistrationTest : public TrayFixture {
 protected:
  // Place 3 is this computer's (share "scans"), place 1 another computer's, place 4 names a share
  // this computer does not have.
  void SetUpPlaces() {
    // The account and the path go into the scrambling, so both must equal what the place below
    // holds or the password cannot be read back.
    const std::string scrambled = ScrambledPassword("s3cret", "bob", ScansUnc());
    SetPlaces([&](devicesim::AgentListState& list) {
      // The device pads the address with zeros; the slot has it as 10.1.2.3. The password "zz" is
      // not a scrambled one.
      list.places[0] = {1, "010.001.002.003", "Other", "ann", "\\\\PC9\\in", "zz"};
      list.places[2] = {1, local_, "Scans", "bob", ScansUnc(), scrambled};
      list.places[3] = {1, local_, "Gone", "cy", "\\\\PC1\\gone", ""};
      list.version = 4;
    });
  }

  // The form the device received last, with the values of `names` cut out into `values`.
  std::string LastForm(const std::vector<std::string>& names, std::vector<std::string>& values) {
    const auto list = Places();
    // ASSERT cannot be used in a function that returns a value, so the empty case is reported here
    // and left by the return below.
    EXPECT_FALSE(list.forms.empty());
    if (list.forms.empty()) return {};
    std::string form = list.forms.back();
    for (const std::string& name : names) {
      // Skips the '&', the name and the '='. The name must be in the form and not be its first
      // field, which has no '&' before it.
      const std::size_t at = form.find("&" + name + "=") + name.size() + 2;
      // For the last field this is npos, and substr and replace then simply run to the end of the
      // form.
      const std::size_t end = form.find('&', at);
      // Passwords are cut out so that the rest can be compared as plain text, while the tests
      // check the values by unscrambling them. The value is taken before replace shifts the text,
      // and the next name is searched for afresh.
      values.push_back(UrlDecode(form.substr(at, end - at)));
      form.replace(at, end - at, "<" + name + ">");
    }
    return form;
  }
};

TEST_F(RegistrationTest, ThisComputersPlaceWatchesItsShareAndOthersStayUsed) {
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  EXPECT_EQ(Tray().Version(), "4");
  const FolderSlot& other = Tray().Slot(0);
  EXPECT_EQ(other.ip, "10.1.2.3");
  EXPECT_EQ(other.folder, "\\\\PC9\\in");
  EXPECT_EQ(other.watch, nullptr);
  EXPECT_EQ(other.password, "zz");  // not unscrambled: kept as received
  const FolderSlot& mine = Tray().Slot(2);
  ASSERT_NE(mine.watch, nullptr);
  EXPECT_EQ(mine.folder, scans_.string());
  EXPECT_EQ(mine.password, "s3cret");
  EXPECT_EQ(mine.margins.left, 42);
  const FolderSlot& gone = Tray().Slot(3);  // its share is missing here: the place is free
  EXPECT_EQ(gone.ip, "");
  EXPECT_EQ(gone.watch, nullptr);
  EXPECT_EQ(Tray().Slot(1).ip, "");

  // The watch asks for a pass when a file is written into the folder.
  host_.ClearPosts();
  devicesim::DeliverScan(scans_, "notes.txt", "x");
  EXPECT_TRUE(host_.WaitForPost(2));
}

TEST_F(RegistrationTest, AReplyThatIsNotTheListChangesNothing) {
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  // A failed read must leave the slots of the last good one alone, the running watch included.
  for (const devicesim::Fault& fault : {devicesim::Fault::WithStatus(404), devicesim::Fault::WithStatus(500)}) {
    Faults().Set(devicesim::kAgentPagePath, fault);
    EXPECT_FALSE(Tray().ReadAgentList());
    EXPECT_NE(Tray().Slot(2).watch, nullptr);
    EXPECT_EQ(Tray().Slot(0).ip, "10.1.2.3");
  }
  Faults().Clear(devicesim::kAgentPagePath);
  profile_->WriteInt("NetWork", "ssl", 0);
  profile_->WriteInt("NetWork", "httpport", HttpPort());
  EXPECT_TRUE(Tray().ReadAgentList());  // over HTTP as well
}

TEST_F(RegistrationTest, TheFormNamesThisComputersShareAndScramblesEachUsedPlacesPassword) {
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  SheetValues sheet;
  // The sheet starts as a copy of the slots, so places that are not edited go back with the values
  // that were read.
  for (int i = 0; i < kPlaceCount; ++i) {
    const FolderSlot& slot = Tray().Slot(i);
    sheet.records[std::size_t(i)] = {slot.printer, slot.name,     slot.folder, slot.ip,
                                     slot.account, slot.password, slot.margins};
  }
  sheet.records[2].printer = "Recorder";
  sheet.records[2].password = "n3w pass";
  sheet.network = {"127.0.0.1", 80, HttpsPort(), 1};
  ASSERT_EQ(Tray().OnRegisterFolders(true, sheet), 1);

  // The device is sent the network path of the share, not the local folder, and the password is
  // scrambled with that same path.
  const std::string path = "\\\\" + computer_ + "\\scans";
  std::vector<std::string> passwords;
  const std::string form = LastForm({"password1", "password3"}, passwords);
  // Place 4 was read as free because its share is missing here, so registering sends it empty and
  // frees it on the device as well. version=4 is the version that was read.
  EXPECT_EQ(form,
            "ip1=10.1.2.3&path1=%5C%5CPC9%5Cin&account1=ann&password1=<password1>&name1=Other"
            "&ip2=&path2=&account2=&password2=&name2="
            "&ip3=" +
                local_ + "&path3=" + UrlEncodeForm(path) +
                "&account3=bob&password3=<password3>&name3=Scans"
                "&ip4=&path4=&account4=&password4=&name4="
                "&ip5=&path5=&account5=&password5=&name5=&version=4")
      << form;
  // Another computer's password that did not unscramble was kept as received and goes back scrambled.
  EXPECT_EQ(UnscrambledPassword(passwords[0], "ann", "\\\\PC9\\in"), "zz");
  EXPECT_EQ(UnscrambledPassword(passwords[1], "bob", path), "n3w pass");

  // The profile keeps this computer's place and the sheet's settings, never a password.
  EXPECT_EQ(profile_->GetText("Folder3", "Printer"), "Recorder");
  EXPECT_EQ(profile_->GetText("Folder3", "ShareName"), "scans");
  EXPECT_EQ(profile_->GetText("Folder3", "SharePath"), scans_.string());
  // Place 1 belongs to another computer, so no share is kept for it.
  EXPECT_EQ(profile_->GetText("Folder1", "SharePath"), "");
  EXPECT_EQ(profile_->GetInt("Config", "Memory", 0), 1);
  EXPECT_EQ(profile_->GetInt("NetWork", "httpsport", 0), HttpsPort());
  // Searches the raw text of the profile, which finds the password under whatever key it might
  // have been stored.
  std::ifstream in(platform::ProgramStorePath(context_.files.Profile()));
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.find("n3w"), std::string::npos);
  // The device took the form and counted its version up from 4.
  EXPECT_EQ(Places().version, 5);
}

TEST_F(RegistrationTest, AListChangedMeanwhileIsRefusedWith500AndNothingChangedSendsNothing) {
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  SheetValues sheet;
  sheet.network = {"127.0.0.1", 80, HttpsPort(), 1};
  sheet.general.log = 1;
  // With false the places are not sent and the empty records do not matter, yet the general
  // settings are stored and take effect at once.
  EXPECT_EQ(Tray().OnRegisterFolders(false, sheet), 1);
  EXPECT_TRUE(Places().forms.empty());
  EXPECT_EQ(profile_->GetInt("Config", "Log", 0), 1);
  EXPECT_TRUE(context_.logOn);

  // Someone else's change: the device is now at version 5 while the tray still holds 4.
  SetPlaces([](devicesim::AgentListState& list) { ++list.version; });
  sheet.records[2] = {"Recorder", "Scans", scans_.string(), local_, "bob", "pw", DefaultMargins(true)};
  EXPECT_EQ(Tray().OnRegisterFolders(true, sheet), 500);
  EXPECT_EQ(host_.warnings, std::vector<UINT>{IDS_REGISTER_CONFLICT});
  EXPECT_TRUE(Places().forms.empty());
}

TEST_F(RegistrationTest, ErasingAPlaceStopsItsWatchAndSendsItFree) {
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  ASSERT_NE(Tray().Slot(2).watch, nullptr);
  SheetValues sheet;
  sheet.network = {"127.0.0.1", 80, HttpsPort(), 1};
  sheet.records[0] = {"", "", "", "10.1.2.3", "", "", DefaultMargins(true)};
  // A place without an address is a free one, whatever else its record holds.
  sheet.records[2] = {"", "", "", "", "bob", "s3cret", DefaultMargins(true)};  // erase keeps account
  ASSERT_EQ(Tray().OnRegisterFolders(true, sheet), 1);
  EXPECT_EQ(Tray().Slot(2).watch, nullptr);
  EXPECT_EQ(Tray().Slot(2).ip, "");
  std::vector<std::string> passwords;
  const std::string form = LastForm({"password3"}, passwords);
  // The record still has "bob" and a password, but a free place goes out with every field empty,
  // the password not even scrambled.
  EXPECT_NE(form.find("&ip3=&path3=&account3=&password3=<password3>&name3=&"), std::string::npos) << form;
  EXPECT_EQ(passwords, std::vector<std::string>{""});
  EXPECT_EQ(Places().places[2].ip, "");
}

TEST_F(RegistrationTest, TheFolderPageRefusesAFolderTwiceAndSendsWhatItChanged) {
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  FolderPage page;
  page.Fill(Tray(), true);
  // Another computer's place is shown only as taken: its name is hidden and it cannot be edited.
  EXPECT_EQ(page.Entries()[0].text, "Used");
  EXPECT_FALSE(page.Entries()[0].checked);
  EXPECT_FALSE(page.CanEdit(0));
  EXPECT_EQ(page.Entries()[1].text, "Not used");
  EXPECT_EQ(page.Entries()[2].text, "Scans");
  EXPECT_EQ(page.Entries()[2].record.password, "s3cret");

  const auto more = root_ / "more";
  std::filesystem::create_directories(more);
  // The folder has to be shared before registering, since the share's name becomes part of the
  // path the device gets.
  AddShare("more", more);
  FolderRecord values{"Recorder", "More", scans_.string(), "", "dan", "pw", DefaultMargins(true)};
  // Refusing changes nothing on the page, so Changed stays false and the same values can be tried
  // again with another folder.
  EXPECT_EQ(page.Register(1, values, local_), IDS_FOLDER_REGISTERED);  // entry 3 has it
  EXPECT_FALSE(page.Changed());
  values.folder = more.string();
  EXPECT_EQ(page.Register(1, values, local_), 0u);
  page.Erase(2);
  EXPECT_EQ(page.Entries()[2].text, "Not used");
  EXPECT_EQ(page.Entries()[2].record.account, "bob");  // kept
  ASSERT_TRUE(page.Changed());
  ASSERT_EQ(Tray().OnRegisterFolders(true, page.Values({}, {"127.0.0.1", 80, HttpsPort(), 1})), 1);
  EXPECT_EQ(Tray().Slot(2).watch, nullptr);
  ASSERT_NE(Tray().Slot(1).watch, nullptr);
  EXPECT_EQ(Tray().Slot(1).folder, more.string());
  const devicesim::AgentPlace second = Places().places[1];
  EXPECT_EQ(second.ip, local_);
  EXPECT_EQ(second.path, "\\\\" + computer_ + "\\more");
  EXPECT_EQ(UnscrambledPassword(second.password, "dan", second.path), "pw");
  EXPECT_EQ(Places().places[2].ip, "");
}

TEST_F(RegistrationTest, OnThe9xFamilyTheSharesComeFromLevel50) {
  platform::VersionInfo version;
  version.platformId = VER_PLATFORM_WIN32_WINDOWS;
  version.major = 4;
  version.minor = 10;
  // Set before the first use of Shares, so that the lookup takes the 9x way from the start; 4.10
  // is Windows 98.
  ASSERT_TRUE(platform::SetVersionInfo(version));
  // More shares than the first buffer holds; the last one is found after it grew.
  for (int i = 0; i < 30; ++i) {
    const auto folder = root_ / ("s" + std::to_string(i));
    std::filesystem::create_directories(folder);
    AddShare("zz" + std::to_string(i), folder);
  }
  EXPECT_TRUE(Tray().Shares().IsShareApiAvailable());
  EXPECT_TRUE(Tray().Shares().IsFolderShared((root_ / "s29").string()));
  EXPECT_EQ(Tray().Shares().GetShareName((root_ / "s29").string(), 0), "zz29");
  SetUpPlaces();
  ASSERT_TRUE(Tray().ReadAgentList());
  ASSERT_NE(Tray().Slot(2).watch, nullptr);
  EXPECT_EQ(Tray().Slot(2).folder, scans_.string());
  // A name longer than the 9x record holds is no share there.
  AddShare("averylongsharename", root_ / "s0");
  // The name has 18 characters, and the level 50 record has room for 12 and the closing zero.
  EXPECT_EQ(Tray().Shares().GetSharePath("averylongsharename", 0), "");
}

}  // namespace
}  // namespace copyrelay::testing
