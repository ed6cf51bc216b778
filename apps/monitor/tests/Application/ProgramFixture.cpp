/*
 * Sets up config.dat and data.dat for a test of the program, then runs the program either in this
 * process or as a child process. SetUp has already written a config.dat by the time a test body
 * runs, so a test that needs other settings calls WriteConfig again before starting anything.
 * Start builds the Application around a pipe that stands for standard input, and RunInProcess adds
 * the exit step and returns its code. Spawn and Wait form a pair: the id from one goes to the
 * other, which collects the child's exit status.
 */
#include "ProgramFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QObject>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "EntryDialogsFixture.h"
#include "MonitoredEntry/Serializer.h"
#include "System/ConfigSnapshot.h"
#include "UI/Config.h"
#include "UI/Strings.h"
#include "UI/Utility.h"
#include "platform/atomic_file.h"
#include "platform/module.h"
#include "platform/text.h"

extern char** environ;

namespace Watchpost::testing {

std::u16string Text(UINT id) { return LoadLrcString(id); }

void ProgramFixture::SetUp() {
  CoreDialogsFixture::SetUp();
  WriteConfig();
}

void ProgramFixture::WriteConfig(const std::map<std::string, std::string>& values) {
  const std::filesystem::path path = platform::WideToUtf8(GetDataDir() + u"config.dat");
  // Load writes the defaults only into a missing file, so the old one goes first and no value from
  // an earlier call survives.
  std::filesystem::remove(path);
  Config::Instance().Load();  // writes the defaults
  std::string file;
  // The result converts to true on failure, which is why success is asserted as false here and why
  // ReadDataFile tests it the way it does.
  ASSERT_FALSE(platform::ReadWholeFile(path, file));
  std::map<std::string, std::string> all = values;
  // emplace leaves an existing key alone, so a PORT given in `values` wins over the test
  // receiver's.
  all.emplace("PORT", std::to_string(Monitor::testing::TestReceiver().GetPort()));
  for (const auto& [key, value] : all) {
    // A key must already stand among the defaults; an unknown one fails the test instead of being
    // appended. The text from the key up to the newline is replaced, and the newline stays.
    const std::size_t start = file.find(key + " = ");
    ASSERT_NE(start, std::string::npos) << key;
    const std::size_t end = file.find('\n', start);
    file.replace(start, end - start, key + " = " + value);
  }
  ASSERT_FALSE(platform::WriteFileAtomically(path, file));
}

std::string ProgramFixture::DataFile() const { return platform::WideToUtf8(Serializer::GetDataFilePath()); }

std::optional<std::string> ProgramFixture::ReadDataFile() const {
  std::string bytes;
  if (platform::ReadWholeFile(DataFile(), bytes)) return std::nullopt;
  return bytes;
}

// The entries go in order into a new, empty manager, so they replace the stored ones instead of
// joining them.
void ProgramFixture::StoreEntries(const std::vector<MonitoredEntry::EntryProperty>& properties) {
  const Serializer::Holder holder = Serializer::CreateEmpty();
  for (const MonitoredEntry::EntryProperty& property : properties) UI::testing::AddEntry(**holder, property);
  Serializer::Save(holder);
}

// A data.dat that cannot be read gives an empty list, the same as one without entries. The entries
// are copied under the lock, which is declared after the manager and so released before it.
std::vector<MonitoredEntry::Entry> ProgramFixture::StoredEntries() const {
  const std::optional<std::string> bytes = ReadDataFile();
  if (!bytes) return {};
  const std::shared_ptr<MonitoredEntry::EntryManager> manager = Serializer::FromBytes(*bytes);
  std::vector<MonitoredEntry::Entry> entries;
  const MonitoredEntry::EntryLock lock(*manager);
  for (const MonitoredEntry::EntryPtr& entry : manager->GetEntryDB().GetEntryList()) entries.push_back(*entry);
  return entries;
}

bool ProgramFixture::Start(std::unique_ptr<Application>& app, const std::vector<std::string>& arguments,
                           const std::string& input, platform::Clock& clock) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // The whole input is written before anything reads the pipe, so it has to fit the pipe's buffer
  // or this call blocks. Closing the write end afterwards lets the program see the end of its
  // input.
  EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  app = std::make_unique<Application>(arguments, clock, fds[0]);
  app->receiver = &Monitor::testing::TestReceiver();
  app->coreOptions = {std::chrono::milliseconds(20), std::chrono::milliseconds(1)};
  // tray_ is a plain pointer into a backend handed over to the program, so it is set only once the
  // program asks for one.
  app->trayBackend = [this] {
    auto shell = std::make_unique<platform::gui::RecordingTrayBackend>();
    tray_ = shell.get();
    return shell;
  };
  QObject owner;
  // The answer must be in place before InitInstance, which would otherwise sit in the modal sheet
  // with nobody to press OK.
  UI::testing::WhenModal(owner, "EntryConfigSheet",
                         [](QWidget& sheet) { UI::GetDlgItem<QPushButton>(sheet, "IDOK").click(); });
  const bool run = app->InitInstance();
  ::close(fds[0]);
  return run;
}

int ProgramFixture::RunInProcess(const std::vector<std::string>& arguments, const std::string& input,
                                 platform::Clock& clock) {
  std::unique_ptr<Application> app;
  Start(app, arguments, input, clock);
  // Start's result is not looked at: the exit code comes from ExitInstance whether or not start-up
  // went through.
  return app->ExitInstance(0);
}

pid_t ProgramFixture::Spawn(const std::vector<std::string>& arguments) {
  const std::string program = (platform::ModulePath(nullptr).parent_path() / "Watchpost").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // argv points into the strings of `words`, so `words` must not change from here until the spawn.
  // The list ends with a null pointer, as posix_spawn requires.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads an immediate end of file instead of sharing the test runner's standard input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int ProgramFixture::Wait(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  // With WNOHANG, 0 means the child still runs. After 60 s it is killed and then waited for once
  // more, so that no zombie stays behind. A child ended by a signal also gives -1.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ProgramFixture::InstallArguments() const {
  // There is no password here; a test supplies it on standard input or appends --upass.
  return {"-i", "--host", "127.0.0.1", "--http", std::to_string(HttpPort()), "--uname", "Alice Able", "--uid", "alice"};
}

}  // namespace Watchpost::testing
