// The run modes and their exit codes: in this process with the test's argument vector, standard
// input and answers to the message boxes, and as real processes where two instances meet.
#include <gtest/gtest.h>

#include <QTest>
#include <csignal>
#include <fstream>
#include <thread>

#include "ProgramFixture.h"
#include "UI/MainFrame.h"
#include "UI/Resources.h"
#include "UI/RunningInstance.h"
#include "platform/atomic_file.h"

namespace Watchpost::testing {
namespace {

using namespace resources;

// Options that ChooseRunMode does not know leave the normal mode, and install wins over uninstall
// even when -u comes first.
TEST(ChooseRunMode, OptionsPickTheMode) {
  struct Case {
    std::vector<std::string> arguments;
    const char* mode;
  };
  const Case cases[] = {
      {{}, "normal"},
      {{"--convert", "free", "--unknown=1"}, "normal"},
      {{"-u"}, "uninstall"},
      {{"--uninstall"}, "uninstall"},
      {{"-u", "-i"}, "install"},
      {{"--install", "--host", "h"}, "install"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<RunMode> mode = ChooseRunMode(c.arguments);
    // dynamic_cast on a null pointer gives null, so a missing mode falls through to "none" and
    // fails the comparison without a crash.
    const char* got = dynamic_cast<InstallMode*>(mode.get())     ? "install"
                      : dynamic_cast<UninstallMode*>(mode.get()) ? "uninstall"
                      : dynamic_cast<NormalMode*>(mode.get())    ? "normal"
                                                                 : "none";
    EXPECT_STREQ(got, c.mode) << ::testing::PrintToString(c.arguments);
  }
}

class RunModesTest : public ProgramFixture {};

// Each row runs the program once and checks three things together: the exit code, the exact list
// of message boxes, and that no data.dat came into being. The last check works across rows because
// no row may save anything.
TEST_F(RunModesTest, ExitCodesOfLinesThatStoreNothing) {
  const std::string longPassword(29, 'p');
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    std::map<std::string, std::string> config;
    int code;
    std::vector<UINT> boxes;
  };
  std::vector<std::string> noUid = {"-i", "--host", "127.0.0.1", "--uname", "Alice Able"};
  std::vector<std::string> withUpass = InstallArguments();
  withUpass.insert(withUpass.end(), {"--upass", longPassword});
  // In these rows code 10 comes with the start-up failure box, while 13 and 22 come without any.
  // The values sit just past a bound: 65536 is one above the highest TCP port, and 1025 bytes is
  // one above 1024. The long line is tried with and without its newline, so the refusal cannot
  // depend on finding the end of the line.
  const Case cases[] = {
      {"http not a number", {"--http", "abc"}, "", {}, 10, {IDS_STARTUP_FAILURE}},
      {"host last without a value", {"-i", "--uid", "alice", "--host"}, "", {}, 10, {IDS_STARTUP_FAILURE}},
      {"uninstall with nothing running", {"-u"}, "", {}, 0, {}},
      {"install without uid", noUid, "", {}, 13, {}},
      {"password of 29 characters on standard input", InstallArguments(), longPassword + "\n", {}, 13, {}},
      {"password above 127", InstallArguments(), "p\xc3\xa9\n", {}, 13, {}},
      {"password line over 1024 bytes", InstallArguments(), std::string(1025, 'p') + "\n", {}, 13, {}},
      {"password line over 1024 bytes without its end", InstallArguments(), std::string(1025, 'p'), {}, 13, {}},
      {"password of 29 characters as --upass", withUpass, "", {}, 13, {}},
      {"port out of range", {"-i", "--host", "h", "--http", "65536", "--uname", "a", "--uid", "a"}, "", {}, 13, {}},
      {"default entry out of the settings' limits", InstallArguments(), "", {{"ENTRY_DEFAULT_LOG_MAX", "99"}}, 22, {}},
  };
  for (const Case& c : cases) {
    // Rewriting the file from the defaults keeps one row's override, such as
    // ENTRY_DEFAULT_LOG_MAX, from reaching the next row. The recorded boxes are cleared for the
    // same reason.
    WriteConfig(c.config);
    boxes_.boxes.clear();
    EXPECT_EQ(RunInProcess(c.arguments, c.input), c.code) << c.what;
    std::vector<std::u16string> expected;
    for (const UINT id : c.boxes) expected.push_back(Text(id));
    EXPECT_EQ(BoxTexts(), expected) << c.what;
    EXPECT_FALSE(ReadDataFile()) << c.what;
  }
}

TEST_F(RunModesTest, InstallAddsTheEntryWithThePasswordFromStandardInput) {
  // The newline only ends the password line; the stored password checked below is "pw-alice"
  // without it.
  EXPECT_EQ(RunInProcess(InstallArguments(), "pw-alice\n"), 0);
  const std::vector<MonitoredEntry::Entry> entries = StoredEntries();
  ASSERT_EQ(entries.size(), 1u);
  const MonitoredEntry::EntryProperty& property = entries[0].GetProperty();
  EXPECT_EQ(property.GetMFP().GetHost(), u"127.0.0.1");
  EXPECT_EQ(property.GetMFP().GetHTTP(), HttpPort());
  // No --mname is passed, so the name can only have come from the device.
  EXPECT_EQ(property.GetMFP().GetName(), u"Simulated MFP") << "the name the device reports";
  EXPECT_EQ(property.GetUser().GetID(), u"alice");
  EXPECT_EQ(property.GetUser().GetName(), u"Alice Able");
  EXPECT_EQ(property.GetUser().GetPassword().ToString(), u"pw-alice");
  EXPECT_TRUE(property.GetMonitoring());
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(RunModesTest, InstallKeepsStoredEntriesAtTheLimitAndForTheSameHost) {
  using UI::testing::MakeProperty;
  // Two entries are below the limit, so only the host that is already stored can cause the refusal
  // with 21.
  StoreEntries({MakeProperty(u"127.0.0.1", true), MakeProperty(u"10.0.0.2", false)});
  const std::optional<std::string> two = ReadDataFile();
  std::vector<std::string> withName = InstallArguments();
  withName.insert(withName.end(), {"--mname", "R&D"});
  EXPECT_EQ(RunInProcess(withName, "pw-alice\n"), 21) << "the same host";
  // Comparing the file's bytes, not just the entries, shows that a refused install leaves data.dat
  // exactly as it was.
  EXPECT_EQ(ReadDataFile(), two);

  StoreEntries({MakeProperty(u"10.0.0.1", true), MakeProperty(u"10.0.0.2", false), MakeProperty(u"10.0.0.3", false)});
  const std::optional<std::string> three = ReadDataFile();
  EXPECT_EQ(RunInProcess(withName, "pw-alice\n"), 20) << "ENTRY_MAX entries";
  EXPECT_EQ(ReadDataFile(), three);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(RunModesTest, InstallOverAnUnreadableDataFileSavesNothing) {
  // Nothing has been saved yet, so the directory may not exist, and an ofstream does not create
  // one. The stream below is a temporary, so the file is flushed and closed before the program
  // reads it.
  std::filesystem::create_directories(std::filesystem::path(DataFile()).parent_path());
  { std::ofstream(DataFile(), std::ios::binary) << "not an archive"; }
  EXPECT_EQ(RunInProcess(InstallArguments(), "pw-alice\n"), 10);
  // The unreadable file keeps its content: a failed load must not end in a save that replaces the
  // user's data with an almost empty list.
  EXPECT_EQ(ReadDataFile(), "not an archive");
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_LOAD_SETTINGS_ERROR)});
}

// A second normal start as a real process ends with 11 and the first goes on; install then closes
// the running instance, which saves and ends with 0, and adds its entry to what that one saved.
TEST_F(RunModesTest, SecondStartAndInstallWhileARealInstanceRuns) {
  StoreEntries({UI::testing::MakeProperty(u"10.0.0.9", false)});
  const pid_t first = Spawn({});
  // Waiting for the main frame makes sure that the second start meets a running instance and does
  // not race the first one to the lock.
  ASSERT_TRUE(Monitor::testing::Eventually([] { return FindMainFrame(); }));
  EXPECT_EQ(Wait(Spawn({})), 11);
  EXPECT_TRUE(FindMainFrame()) << "the first instance runs on";

  // The install has to come before Wait(first), because it is the install that makes the first
  // instance end; the other way round Wait would run into its 60 s limit.
  EXPECT_EQ(RunInProcess(InstallArguments(), "pw-alice\n"), 0);
  EXPECT_EQ(Wait(first), 0);
  const std::vector<MonitoredEntry::Entry> entries = StoredEntries();
  ASSERT_EQ(entries.size(), 2u);
  // The order shows that the install loaded what the closing instance had saved and appended its
  // own entry behind it.
  EXPECT_EQ(entries[0].GetProperty().GetMFP().GetHost(), u"10.0.0.9");
  EXPECT_EQ(entries[1].GetProperty().GetMFP().GetHost(), u"127.0.0.1");
}

TEST_F(RunModesTest, UninstallClosesARealInstance) {
  const pid_t first = Spawn({});
  ASSERT_TRUE(Monitor::testing::Eventually([] { return FindMainFrame(); }));
  EXPECT_EQ(RunInProcess({"-u"}), 0);
  EXPECT_EQ(Wait(first), 0);
  // The test itself stores no entries, so this data.dat comes from the instance that was closed.
  EXPECT_TRUE(ReadDataFile()) << "the instance saved on its way out";
}

// A start whose data.dat fails to load (data.bak good) shows its load-error box in the real
// program; a close request answered inside that box's loop ends the instance, so the lock it gave
// back is never shared with a second one.
TEST_F(RunModesTest, UninstallClosesAnInstanceWhoseLoadErrorBoxIsOpen) {
  StoreEntries({UI::testing::MakeProperty(u"10.0.0.1", false), UI::testing::MakeProperty(u"10.0.0.2", false)});
  const std::string good = *ReadDataFile();
  // The copy must be made before data.dat is cut to half its length, since it is the only good
  // version left for the program to fall back on.
  std::filesystem::copy_file(DataFile(), std::filesystem::path(DataFile()).replace_extension(".bak"));
  ASSERT_FALSE(platform::WriteFileAtomically(DataFile(), good.substr(0, good.size() / 2)));

  const pid_t first = Spawn({});
  // The main frame can already be found while the load-error box is open, so this wait does not
  // need the box to be answered.
  ASSERT_TRUE(Monitor::testing::Eventually([] { return FindMainFrame(); }));
  EXPECT_EQ(Wait(Spawn({})), 11) << "the first instance holds the lock while its box is open";
  EXPECT_EQ(RunInProcess({"-u"}), 0);
  EXPECT_EQ(Wait(first), 0) << "the close ended the instance, not only its box";
  EXPECT_FALSE(FindMainFrame());
  // The cut data.dat could not supply both entries, so a count of two means that data.bak was
  // loaded and then saved.
  EXPECT_EQ(StoredEntries().size(), 2u) << "data.bak's entries saved on the way out";
}

// ManualClock stands in for the system clock, so the waits can be measured exactly and the test
// does not sit through them.
TEST_F(RunModesTest, TheLocksWaitsRunOnTheClock) {
  platform::ManualClock clock;
  const auto start = clock.Now();
  {
    platform::NamedLock running(kApplicationLockName);
    // The test holds the lock itself, so the install finds it taken on each attempt and gives up
    // with 21. The 900 ms are 3 times 300, which means it also waits after the last attempt.
    ASSERT_TRUE(running.TryAcquire());
    EXPECT_EQ(RunInProcess(InstallArguments(), "pw-alice\n", clock), 21) << "the lock stayed taken";
    EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(900)) << "3 attempts, 300 ms after each";
  }
  EXPECT_TRUE(BoxTexts().empty());

  // A lock that cannot be made at all: 120 attempts 500 ms apart, then the start fails.
  const std::filesystem::path lockFile = platform::RunFilePath(kApplicationLockName, ".lock");
  // A directory at the lock file's path makes it impossible to create the lock. The file left by
  // the first part has to be removed first, or the directory could not take its place.
  std::filesystem::remove(lockFile);
  std::filesystem::create_directories(lockFile);
  // The clock keeps the time that passed in the first part, so a new starting point is needed.
  const auto before = clock.Now();
  EXPECT_EQ(RunInProcess({}, "", clock), 10);
  // 120 attempts have 119 gaps, which gives 59,500 ms: unlike the install's wait, there is none
  // after the last attempt.
  EXPECT_EQ(clock.Now() - before, std::chrono::milliseconds(119 * 500));
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_STARTUP_FAILURE)});
}

TEST_F(RunModesTest, TheSessionsEndClosesARealInstanceLikeExit) {
  const pid_t first = Spawn({});
  ASSERT_TRUE(Monitor::testing::Eventually([] { return FindMainFrame(); }));
  ASSERT_EQ(::kill(first, SIGTERM), 0);
  // A process killed by SIGTERM would make Wait return -1, so 0 shows that the program handled the
  // signal and went through its normal exit.
  EXPECT_EQ(Wait(first), 0);
  EXPECT_TRUE(ReadDataFile()) << "saved on its way out";
  EXPECT_FALSE(FindMainFrame());
}

}  // namespace
}  // namespace Watchpost::testing
