/*
 * Feeds state files as text to ParseStateFile, and as files on disk to LoadStateFile, and checks
 * the resulting setup or the error. A good file yields a device state (identity, settings, users,
 * address books, cover pages) and a map of faults keyed by request path. A bad one must throw
 * StateFileError with a message that leads to the line; loading puts the file's path in front of
 * that message.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/state_file.h"
#include "platform/atomic_file.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

TEST(DevicesimStateFileTest, ReadsIdentitySettingsUsersAndFaults) {
  // The text mixes what a hand-edited file may hold: a byte order mark, CRLF and LF line ends,
  // blank lines, both comment signs, keys in mixed case, and equals signs with or without blanks
  // around them.
  const SimulatorSetup setup = ParseStateFile(
      "\xEF\xBB\xBF# a device with two users\r\n"
      "[device]\r\n"
      "Model = Office MFP 40\r\n"
      "name = Third floor\r\n"
      "serial=X123\r\n"
      "rom = 2.10\r\n"
      "ip = 127.0.0.1\r\n"
      "mac = 02:00:00:00:00:09\r\n"
      "\n"
      "[settings]\n"
      "securitypolicy = 2\n"
      "feedinterval = 30\n"
      "; users\n"
      "[user ann]\n"
      "password = p=ss word\n"
      "displayname = Ann Example\n"
      "group = Sales\n"
      "[user bob]\n"
      "[fault /cgi-bin/GetUserList.cgi]\n"
      "delay_ms = 250\n"
      "[fault /cgi-bin/Authenticate.cgi]\n"
      "status = 503\n"
      "[fault /ScanBox.cgi]\n"
      "action = no-answer\n");
  const DeviceState& state = setup.state;
  EXPECT_EQ(state.identity.model, "Office MFP 40");
  EXPECT_EQ(state.identity.name, "Third floor");
  EXPECT_EQ(state.identity.serial, "X123");
  EXPECT_EQ(state.identity.romVersion, "2.10");
  EXPECT_EQ(state.identity.ipAddress, "127.0.0.1");
  EXPECT_EQ(state.identity.macAddress, "02:00:00:00:00:09");
  EXPECT_EQ(state.Setting(kSecurityPolicy), "2");
  EXPECT_EQ(state.Setting(kGuestLogin), "0") << "defaults stay for settings the file does not name";
  EXPECT_EQ(state.Setting("feedinterval"), "30");
  ASSERT_EQ(state.users.size(), 2u);
  // A value begins after the first equals sign, so the second one and the blank stay part of the
  // password.
  EXPECT_EQ(state.users[0].password, "p=ss word");
  EXPECT_EQ(state.users[0].displayName, "Ann Example");
  EXPECT_EQ(state.users[0].group, "Sales");
  EXPECT_EQ(state.users[1].name, "bob");
  // A user section without keys still makes a user; what it leaves out is empty.
  EXPECT_EQ(state.users[1].password, "");

  ASSERT_EQ(setup.faults.size(), 3u);
  const Fault& delayed = setup.faults.at("/cgi-bin/GetUserList.cgi");
  // A fault with only a delay keeps the action Answer: the request is answered, 250 ms late.
  EXPECT_EQ(delayed.delay, std::chrono::milliseconds(250));
  EXPECT_EQ(delayed.action, FaultAction::Answer);
  // The file gives only status = 503 here; a status without an action selects FaultAction::Status
  // by itself.
  EXPECT_EQ(setup.faults.at("/cgi-bin/Authenticate.cgi").action, FaultAction::Status);
  EXPECT_EQ(setup.faults.at("/cgi-bin/Authenticate.cgi").status, 503);
  EXPECT_EQ(setup.faults.at("/ScanBox.cgi").action, FaultAction::NoAnswer);
}

TEST(DevicesimStateFileTest, ReadsTheFaxAddressBooksAndCoverPages) {
  const SimulatorSetup setup = ParseStateFile(
      "[user ann]\n"
      "[address 00000001]\nbook = ann\ncompany = Acme\ncompanykana = AKME\nname = Bo\nnamekana = BO\n"
      "fax = 0123\nmail = bo@acme\n"
      "[address 00000010]\nname = Di\nfax = 0789\n"
      "[address 00000011]\nbook = SHARED\nmail = x@y\n"
      "[coverpage 3]\nname = Plain\n"
      "[coverpage 12]\nname = Urgent\n");
  const DeviceState& state = setup.state;
  // The book key decides where an address goes. The entry naming ann lands in her personal book;
  // the other two, one without a book and one with SHARED, go to the shared book in file order.
  ASSERT_EQ(state.personalBooks.at("ann").size(), 1u);
  const AddressEntry& bo = state.personalBooks.at("ann")[0];
  EXPECT_EQ(bo.id, "00000001");
  EXPECT_EQ(bo.company, "Acme");
  EXPECT_EQ(bo.companyKana, "AKME");
  EXPECT_EQ(bo.name, "Bo");
  EXPECT_EQ(bo.nameKana, "BO");
  EXPECT_EQ(bo.fax, "0123");
  EXPECT_EQ(bo.mail, "bo@acme");
  ASSERT_EQ(state.sharedBook.size(), 2u);
  EXPECT_EQ(state.sharedBook[0].name, "Di");
  EXPECT_EQ(state.sharedBook[1].mail, "x@y");
  ASSERT_EQ(state.coverPages.size(), 2u);
  // The id comes from the section header as a number, and the covers keep the file's order.
  EXPECT_EQ(state.coverPages[1].id, 12);
  EXPECT_EQ(state.coverPages[1].name, "Urgent");
}

TEST(DevicesimStateFileTest, RefusesABadFileNamingTheLine) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"model = x\n", "line 1: key outside a section"},
      {"[device]\nmodel x\n", "line 2: expected [section] or key = value"},
      {"[device\n", "line 1: section header is not closed by ]"},
      {"[printer]\n", "line 1: unknown section [printer]"},
      {"[device]\ncolour = red\n", "line 2: unknown device key colour"},
      {"[device]\nmodel = a\nMODEL = b\n", "line 3: key model given twice"},
      {"[device x]\n", "line 1: [device] takes no name"},
      {"[user]\n", "line 1: user name is empty or holds \":\""},
      {"[user a:b]\n", "line 1: user name is empty or holds \":\""},
      {"[user ann]\n[user ann]\n", "line 2: user ann given twice"},
      {"[user ann]\nage = 3\n", "line 2: unknown user key age"},
      {"[fault cgi-bin/x.cgi]\n", "line 1: fault path must start with /"},
      {"[fault /x]\naction = explode\n", "line 2: unknown fault action explode"},
      {"[fault /x]\nstatus = 700\n", "line 2: status must be a number from 200 to 599"},
      {"[fault /x]\nstatus = 5o3\n", "line 2: status must be a number from 200 to 599"},
      {"[fault /x]\ndelay_ms = -1\n", "line 2: delay_ms must be a number from 0 to 600000"},
      {"[fault /x]\naction = status\n", "line 1: action = status needs a status"},
      {"\n[fault /x]\naction = close\nstatus = 503\n", "line 2: status is only used with action = status"},
      {"[fault /x]\n[fault /x]\n", "line 2: fault of /x given twice"},
      {"[address]\n", "line 1: address entry without an id"},
      {"[address 1]\nphone = 1\n", "line 2: unknown address key phone"},
      {"[coverpage x]\n", "line 1: cover page id must be a number from 0 to 999"},
      {"[coverpage 1]\ntitle = a\n", "line 2: unknown cover page key title"},
      {"[device]\nmodel = a\x01\n", "line 2: control character"},
      {"[device]\nmodel = \xff\n", "not UTF-8 text"},
      {std::string(kMaxStateFileBytes + 1, '#'), "larger than"},
  };
  for (const auto& c : cases) {
    try {
      ParseStateFile(c.text);
      // Reached only when nothing was thrown. The text is cut to 60 characters, or the oversized
      // case would fill the log.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 60);
    } catch (const StateFileError& error) {
      // Only a part of the message is compared, since the last two cases name no line.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(DevicesimStateFileTest, LoadNamesTheFileInItsErrors) {
  const auto path = platform_testing::CurrentRoot() / "state.ini";
  // WriteFileAtomically answers an error value that is false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(platform::WriteFileAtomically(path, "[settings]\nsecuritypolicy = 2\n"));
  EXPECT_EQ(LoadStateFile(path).state.Setting(kSecurityPolicy), "2");

  ASSERT_FALSE(platform::WriteFileAtomically(path, "[settings]\n[nonsense]\n"));
  try {
    LoadStateFile(path);
    ADD_FAILURE() << "accepted a bad file";
  } catch (const StateFileError& error) {
    // Compared whole, unlike the parser's messages above, to fix the form: path, colon, then the
    // parser's own text.
    EXPECT_EQ(std::string(error.what()), path.string() + ": line 2: unknown section [nonsense]");
  }
  EXPECT_THROW(LoadStateFile(platform_testing::CurrentRoot() / "missing.ini"), StateFileError);
  // One byte above the limit, and all of it a comment, so nothing but the size can be the reason
  // for the refusal.
  ASSERT_FALSE(platform::WriteFileAtomically(path, std::string(kMaxStateFileBytes + 1, '#')));
  EXPECT_THROW(LoadStateFile(path), StateFileError);
}

}  // namespace
}  // namespace devicesim
