// The devicesim program as a script starts it: a separate process whose printed ports are read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "devicesim_testing/http_client.h"
#include "platform/atomic_file.h"
#include "platform_testing/fresh_root.h"

extern char** environ;

namespace devicesim {
namespace {

using namespace std::chrono_literals;
using testing::HttpCall;
using testing::Send;

// A child process with pipes on its standard input, output and error.
class Child {
 public:
  explicit Child(const std::vector<std::string>& arguments) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const std::string program = (platform_testing::BinaryFolder() / "devicesim").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
  }

  ~Child() {
    if (pid_ > 0 && !exitCode_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {stdin_, stdout_, stderr_})
      if (fd >= 0) close(fd);
  }

  // The next line of standard output, or nothing when none comes within `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (const auto end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd watch{stdout_, POLLIN, 0};
      if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[512];
      const ssize_t size = read(stdout_, chunk, sizeof chunk);
      if (size <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(size));
    }
  }

  void CloseStdin() {
    close(stdin_);
    stdin_ = -1;
  }
  void Signal(int signal) { kill(pid_, signal); }

  // The exit code (128 + signal when killed), or nothing while it still runs after `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitCode_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      else
        std::this_thread::sleep_for(10ms);
    }
    return exitCode_;
  }

  std::string Stderr() {
    std::string text;
    char chunk[512];
    ssize_t size;
    while ((size = read(stderr_, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(size));
    return text;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  std::string buffered_;
  std::optional<int> exitCode_;
};

struct Ports {
  int http = 0;
  int https = 0;
};

// Reads the port lines up to "ready".
Ports ReadPorts(Child& child) {
  Ports ports;
  const std::regex portLine("([a-z]+) 127\\.0\\.0\\.1 ([0-9]+)");
  for (;;) {
    const auto line = child.ReadLine(60s);
    if (line == "ready") break;
    std::smatch match;
    if (!line || !std::regex_match(*line, match, portLine)) {
      ADD_FAILURE() << "unexpected line: " << line.value_or("(none)");
      return ports;
    }
    if (match[1] == "http") ports.http = std::stoi(match[2]);
    if (match[1] == "https") ports.https = std::stoi(match[2]);
  }
  EXPECT_NE(ports.http, 0);
  EXPECT_NE(ports.https, 0);
  return ports;
}

HttpCall SettingsCall(const std::string& url) {
  HttpCall call;
  call.url = url + "/cgi-bin/GetMachineSettings.cgi";
  call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
  return call;
}

TEST(DevicesimProgramTest, PrintsItsPortsServesItsStateAndStopsWhenStdinCloses) {
  const auto root = platform_testing::CurrentRoot();
  ASSERT_FALSE(
      platform::WriteFileAtomically(root / "state.ini", "[device]\nname = Demo MFP\n[settings]\nsecuritypolicy = 2\n"));
  Child child({"--state", (root / "state.ini").string(), "--save-certificate", (root / "cert.pem").string(),
               "--exit-on-stdin-close", "--raw-port", "0"});
  const Ports ports = ReadPorts(child);
  ASSERT_GT(ports.http, 0);
  ASSERT_GT(ports.https, 0);

  const auto plain = Send(SettingsCall("http://127.0.0.1:" + std::to_string(ports.http)));
  EXPECT_EQ(plain.status, 200);
  EXPECT_NE(plain.body.find("<SECURITYPOLICY>2</SECURITYPOLICY>"), std::string::npos) << plain.body;
  EXPECT_NE(plain.body.find("<MACHINENAME>Demo MFP</MACHINENAME>"), std::string::npos) << plain.body;
  HttpCall secureCall = SettingsCall("https://127.0.0.1:" + std::to_string(ports.https));
  secureCall.caFile = (root / "cert.pem").string();
  const auto secure = Send(secureCall);
  EXPECT_EQ(secure.code, CURLE_OK) << curl_easy_strerror(secure.code);
  EXPECT_EQ(secure.body, plain.body);

  child.CloseStdin();
  EXPECT_EQ(child.Wait(60s), 0) << child.Stderr();
}

TEST(DevicesimProgramTest, StopsOnSigintAndSigterm) {
  for (const int signal : {SIGINT, SIGTERM}) {
    Child child({"--raw-port", "0"});
    const Ports ports = ReadPorts(child);
    EXPECT_EQ(Send(SettingsCall("http://127.0.0.1:" + std::to_string(ports.http))).status, 200);
    child.Signal(signal);
    EXPECT_EQ(child.Wait(60s), 0) << "signal " << signal << ": " << child.Stderr();
  }
}

TEST(DevicesimProgramTest, RefusesBadArgumentsWithAClearMessage) {
  const auto root = platform_testing::CurrentRoot();
  ASSERT_FALSE(platform::WriteFileAtomically(root / "bad.ini", "[printer]\n"));
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"--bogus"}, 2, "devicesim: unknown option --bogus"},
      {{"--http-port"}, 2, "devicesim: --http-port needs a value"},
      {{"--https-port", "70000"}, 2, "devicesim: --https-port needs a port number from 0 to 65535"},
      {{"--address", "192.0.2.1"}, 1, "devicesim: \"192.0.2.1\" is not a numeric loopback address"},
      {{"--state", (root / "bad.ini").string()}, 1, "line 1: unknown section [printer]"},
      {{"--state", (root / "missing.ini").string()}, 1, "missing.ini: "},
  };
  for (const auto& c : cases) {
    Child child(c.arguments);
    EXPECT_EQ(child.Wait(60s), c.exitCode) << c.arguments[0];
    EXPECT_NE(child.Stderr().find(c.message), std::string::npos) << c.arguments[0];
  }
}

}  // namespace
}  // namespace devicesim
