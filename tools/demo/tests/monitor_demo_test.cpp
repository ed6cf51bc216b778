// The monitor's road as scripts/demo runs it: the program started with the password on its
// standard input, against the device of a state file.
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <sstream>

#include "System/ConfigSnapshot.h"
#include "UI/Config.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A UDP port nothing listens on now, for the monitor's event signal receiver.
int FreeUdpPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

// The monitor's settings with the receiver on `port` (the default one may be taken by another run).
void UseSignalPort(int port) {
  Watchpost::Config::Instance().Load();  // writes the defaults
  const fs::path path = platform::WideToUtf8(Watchpost::GetDataDir() + u"config.dat");
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  std::string file = text.str();
  const std::size_t start = file.find("PORT = ");
  ASSERT_NE(start, std::string::npos);
  file.replace(start, file.find('\n', start) - start, "PORT = " + std::to_string(port));
  std::ofstream(path, std::ios::trunc) << file;
}

// Runs the program with `input` on standard input; its exit status and standard output.
int RunProgram(const std::vector<std::string>& arguments, const std::string& input, std::string& output) {
  const fs::path root = platform_testing::CurrentRoot();
  std::ofstream(root / "stdin.txt") << input;
  const std::string program = (platform_testing::BinaryFolder() / "monitor_demo").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (root / "stdin.txt").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (root / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::stringstream text;
  text << std::ifstream(root / "stdout.txt").rdbuf();
  output = text.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MonitorDemo, InstallsTheEntryAndShowsTheDevicesEvent) {
  const fs::path root = platform_testing::CurrentRoot(), out = root / "out";
  UseSignalPort(FreeUdpPort());
  std::ofstream(root / "device.state") << "[device]\nmodel = Demo MFP 7100\nname = DEMO-MFP\n"
                                          "[user alice]\npassword = wonderland\ndisplayname = Alice Example\n";
  std::string output;
  ASSERT_EQ(RunProgram({"--state", (root / "device.state").string(), "--uid", "alice", "--uname", "Alice Example",
                        "--out", out.string()},
                       "wonderland\n", output),
            0)
      << output;
  EXPECT_NE(output.find("[Scan] Scanned pages stored (read)"), std::string::npos) << output;
  for (const char* screenshot : {"entry-settings.png", "event-notice.png", "event-log.png"})
    EXPECT_FALSE(QImage(QString::fromStdString((out / screenshot).string())).isNull()) << screenshot;
  EXPECT_EQ(output.find("wonderland"), std::string::npos) << "the password is never shown";
}

TEST(MonitorDemo, AWrongLineIsRefused) {
  std::string output;
  EXPECT_EQ(RunProgram({"--state", "x", "--uid", "alice"}, "", output), 2);
}

}  // namespace
