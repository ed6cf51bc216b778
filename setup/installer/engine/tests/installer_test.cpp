// The msiexec parameters of every module and operation, the process runner on real programs, and
// the installers of optional programs and packages.
#include "rollout/installer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/launcher.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "rollout/module_catalogue.h"
#include "rollout/msiexec_command_line.h"

namespace rollout {
namespace {

// All ids are built from one set of parts, so a difference between two expected lines comes from
// the id or the operation alone. A known id that has nothing to run gives an empty line, while an
// unknown id gives no value; callers can tell the two apart.
TEST(MsiexecCommandLineTest, EveryIdAndOperation) {
  // The property list brings its own leading blank, as BuildInstallProperties returns it, so it
  // follows REBOOT=R without a separator. The last part, {C}, shows up in the removal line only,
  // where it takes the place of the package path.
  const MsiexecParts parts{u"/m/p.msi", u"/qb", u"X=1", u" P=1", u"{C}"};
  const std::u16string plain = u"/i \"/m/p.msi\" /qb X=1 REBOOT=R P=1";
  const std::u16string bare = u"/i \"/m/p.msi\" /qb X=1 REBOOT=R";
  const std::u16string pcl5 = u"/i \"/m/p.msi\" /qb MODELSELECT=PCL5e X=1 REBOOT=R";
  const std::u16string pcl6 = u"/i \"/m/p.msi\" /qb MODELSELECT=PCL6 X=1 REBOOT=R";
  const std::u16string remove = u"/x {C} /qb REBOOT=R";
  // An update repeats neither X=1 nor P=1: it passes just the package, the UI level and the
  // reinstall properties.
  const std::u16string update = u"/i \"/m/p.msi\" /qb REINSTALLMODE=vomus REINSTALL=ALL REBOOT=R";
  // The index is the module id. Slot 0 only fills the place before the first id, since the loop
  // starts at 1. Ids 6 to 10 get no property list, so P=1 is missing from their lines; ids 2, 3, 7
  // and 8 carry a MODELSELECT in front of X=1.
  const std::u16string install[21] = {u"",   plain, pcl5 + u" P=1", pcl6 + u" P=1", plain, plain, bare,
                                      pcl5,  pcl6,  bare,           bare,           plain, plain, u"",
                                      plain, plain, plain,          plain,          plain, plain, plain};
  for (int id = 1; id <= 20; ++id) {
    SCOPED_TRACE(id);
    const bool group = id == kUtilitiesGroup;
    EXPECT_EQ(MsiexecCommandLine::Build(MsiexecOperation::Install, id, parts), install[id]);
    EXPECT_EQ(MsiexecCommandLine::Build(MsiexecOperation::Remove, id, parts), group ? u"" : remove);
    EXPECT_EQ(MsiexecCommandLine::Build(MsiexecOperation::Update, id, parts), group ? u"" : update);
  }
  for (int id : {0, 21}) EXPECT_EQ(MsiexecCommandLine::Build(MsiexecOperation::Install, id, parts), std::nullopt);
  // An empty field 7 leaves two blanks; the property list follows REBOOT=R.
  EXPECT_EQ(MsiexecCommandLine::Build(MsiexecOperation::Install, 1, {u"/p.msi", u"/qn", u"", u" A=1", u""}),
            u"/i \"/p.msi\" /qn  REBOOT=R A=1");
  // An option package gets no UI switch and no properties, just the quoted path and the held-back
  // restart.
  EXPECT_EQ(MsiexecCommandLine::BuildOptionPackage(u"/o/x.msi"), u"/i \"/o/x.msi\" REBOOT=R");
}

TEST(MsiexecCommandLineTest, UiLevelSwitch) {
  // The index is the UI level. Levels 0, 1 and 7 give the silent switch, as does -1 below, so a
  // level outside the known range never brings up a dialog.
  const char16_t* expected[] = {u"/qn", u"/qn", u"/qb", u"/qb-", u"/qb+", u"/qf", u"/qr", u"/qn"};
  for (int level = 0; level <= 7; ++level) EXPECT_EQ(GetUiLevelSwitch(level), expected[level]) << level;
  EXPECT_EQ(GetUiLevelSwitch(-1), u"/qn");
}

TEST(MsiexecCommandLineTest, PropertiesByPageFlagsAndConnection) {
  CConfigFileHandler config;
  DeviceSelection devices(config);
  InstallChoices choices(devices, config);
  choices.deviceAddress = CIPAddress(u"10.1.2.3");
  choices.SetNetworkInstallFolder(u"/opt/Ter vane");
  choices.SetProgramFolder(u"Tervane/Tools");
  ModuleData record;
  record.shortcutChoice = 1;
  // The lambda captures by reference: it swaps the catalogue entry in the one record and sees the
  // current value of choices.connection. Each expectation therefore depends on the last connection
  // set above it.
  const auto properties = [&](int id) {
    record.entry = ModuleCatalogue::Find(id);
    return BuildInstallProperties(choices, record);
  };
  choices.connection = 0;
  EXPECT_EQ(properties(20), u" ADDSHORTCUT=TRUE");  // its folders only on a network connection
  // shortcutChoice is 1 here too, so the empty result shows that the entry decides which
  // properties are written, not the record alone.
  EXPECT_EQ(properties(17), u"");
  // With this connection the address and the folders appear. Folder values are quoted because they
  // may hold a blank, as "/opt/Ter vane" does; the address is written bare.
  choices.connection = 1;
  EXPECT_EQ(properties(14),
            u" ADDSHORTCUT=TRUE ADDSTARTUP=FALSE INSTALLDIR=\"/opt/Ter vane\" STARTFOLDER=\"Tervane/Tools\"");
  EXPECT_EQ(properties(1), u" ADDRESSE=10.1.2.3");
  EXPECT_EQ(properties(18), u" ADDRESSE=10.1.2.3 INSTALLDIR=\"/opt/Ter vane\"");
}

// Counts the calls of the runner's notification. The counters are atomic because a worker run may
// report from its own thread. The runner gets a plain pointer to this object, so a run has to be
// over before the object goes out of scope.
struct Told {
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
};

// The context is the Told passed to SetNotification; any other pointer type would break the cast.
void Tell(void* context, bool started) {
  ++(started ? static_cast<Told*>(context)->started : static_cast<Told*>(context)->ended);
}

TEST(ExecutionTest, OpenStatesAndErrors) {
  qel::execution runner;
  EXPECT_EQ(runner.GetState(), qel::execution::kClosed);
  EXPECT_FALSE(runner.Run());  // not ready
  EXPECT_EQ(runner.Wait(), -1);
  // A refused Open leaves the state as it was, here closed.
  EXPECT_EQ(runner.Open(u""), E_INVALIDARG);
  EXPECT_EQ(runner.GetState(), qel::execution::kClosed);
  // Open does not look for the program, so a name that does not exist still makes the runner
  // ready. The failure shows at Run.
  EXPECT_EQ(runner.Open(u"/no/such/program"), S_OK);
  EXPECT_EQ(runner.GetState(), qel::execution::kReady);
  EXPECT_FALSE(runner.Run());  // cannot be started
  runner.Close();
  EXPECT_EQ(runner.GetProgram(), u"");
}

TEST(ExecutionTest, InLineRunKeepsTheExitCode) {
  qel::execution runner;
  // In line, Run returns after the program has ended, so the exit code can be read right away
  // without Close or Wait.
  runner.SetWaitInLine(true);
  Told told;
  ASSERT_EQ(runner.Open(u"sh"), S_OK);
  runner.SetNotification(Tell, &told);
  // The escaped quotes keep "exit 7" together as one argument, the script that sh expects after
  // -c.
  EXPECT_TRUE(runner.Run(u"-c \"exit 7\""));
  EXPECT_EQ(runner.GetExitCode(), 7u);
  EXPECT_EQ(told.started, 1);
  // The run closes the runner by itself: another Run needs an Open first.
  EXPECT_EQ(runner.GetState(), qel::execution::kClosed);
}

TEST(ExecutionTest, WorkerRunEndsAndRefusesAnOpenWhileRunning) {
  qel::execution runner;
  Told told;
  ASSERT_EQ(runner.Open(u"sh"), S_OK);
  runner.SetNotification(Tell, &told);
  // The program waits on a pipe: it runs until the test lets it go.
  const std::filesystem::path fifo = platform_testing::CurrentRoot() / "go";
  // Opening a pipe for reading blocks until someone opens it for writing. The shell hangs in its
  // redirection until then, so the running state below does not depend on timing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(runner.Run(u"-c \"read x < '" + platform::Utf8ToWide(fifo.string()) + u"'; exit 5\""));
  EXPECT_EQ(runner.GetState(), qel::execution::kRunning);
  // The refused Open does not disturb the current run, which still ends with its own exit code 5.
  EXPECT_EQ(runner.Open(u"sh"), E_FAIL);
  // The temporary stream opens, writes and closes within this statement, which gives the waiting
  // read its line and lets the shell go on to its exit.
  std::ofstream(fifo) << "go\n";
  runner.Close();  // waits for the worker
  // The exit code outlives Close, which forgets the program name but not the result.
  EXPECT_EQ(runner.GetExitCode(), 5u);
  EXPECT_EQ(told.ended, 1);
  EXPECT_EQ(runner.GetState(), qel::execution::kClosed);
}

TEST(ExecutionTest, TheSharedEventEndsAWait) {
  qel::execution runner;
  runner.SetWaitInLine(true);
  ASSERT_EQ(runner.Open(u"sleep"), S_OK);
  const auto event = qel::NamedEvent::Open(qel::kExecutionEventName);
  // Set before the run, the event is already signalled when the wait begins, so Run need not sit
  // out the two seconds of sleep. It still reports success, because the program was started.
  event->Set();
  EXPECT_TRUE(runner.Run(u"2"));
  // Left set, the event could end the second wait as well, and the time-out would go untested.
  event->Reset();
  runner.SetTimeout(0);
  ASSERT_EQ(runner.Open(u"sleep"), S_OK);
  EXPECT_TRUE(runner.Run(u"2"));  // the time-out ends the wait
}

TEST(InstallerTest, StartChecksAndASecondRunAfterTheFirstEnded) {
  CInstaller installer;
  EXPECT_EQ(installer.Start(), E_FAIL);  // no target
  EXPECT_EQ(installer.Open(nullptr), E_INVALIDARG);
  EXPECT_EQ(installer.Run(), 0);
  ASSERT_EQ(installer.Open(u"true"), S_OK);
  EXPECT_EQ(installer.GetTarget(), u"true");
  // The second pass runs without a new Open: the target stays after a run has ended. Waiting until
  // IsRunning turns false makes sure that the second Run meets a finished run and not an active
  // one.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(installer.Run(), 1) << run;
    while (installer.IsRunning()) std::this_thread::yield();
  }
  installer.Close();
  EXPECT_EQ(installer.GetTarget(), u"");
  EXPECT_EQ(installer.Run(), 0);
}

TEST(InstallerTest, WindowsInstallerRunsThePackageAgain) {
  // The scripted runner takes the place of the real launcher while the scope lives, so no msiexec
  // is started. Both are declared before the installer and thus outlive it.
  platform::ScriptedRunner scripted(0);
  platform::ScopedRunner scope(scripted);
  CWindowsInstaller installer;
  ASSERT_EQ(installer.Open(u"/media/Option/x y.msi"), S_OK);
  // The target is the program to start; the package handed to Open is kept apart and read through
  // GetPackagePath.
  EXPECT_EQ(installer.GetTarget(), u"msiexec");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(installer.Run(), 1) << run;
    while (installer.IsRunning()) std::this_thread::yield();
  }
  const auto requests = scripted.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const platform::LaunchRequest& request : requests) {
    EXPECT_EQ(request.program, "msiexec");
    // The blank in the package name must not split it: the quoted path arrives as one argument
    // without its quotes.
    EXPECT_EQ(request.arguments, (std::vector<std::string>{"/i", "/media/Option/x y.msi", "REBOOT=R"}));
  }
  installer.Close();
  EXPECT_EQ(installer.GetPackagePath(), u"");
}

}  // namespace
}  // namespace rollout
