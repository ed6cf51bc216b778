// The library's start-up and trace log, seen from a program that loads a copy of it from a folder
// of its own: the log is the file beside the library, and the codec is looked for there first.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "device_routes.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform_testing/fresh_root.h"

// Passed on to posix_spawn in Run, so the probe starts with this process's environment, including
// the changes SetUp makes to it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LibraryLogTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    // The probe inherits this environment, so a proxy configured on the build machine could
    // otherwise take the request away from the simulator on 127.0.0.1.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    SimulatorFixture::SetUp();
  }
  void Configure(devicesim::Simulator& simulator) override { xwire_testing::AddTestRoutes(simulator); }

  // A folder with the probe, the library and what it needs, the codec only when asked.
  fs::path Folder(bool withCodec) {
    const fs::path folder = platform_testing::CurrentRoot() / "program";
    fs::create_directories(folder);
    std::vector<std::string> files = {"xwire_probe", "tavxwire.so", "platform.so", "platform_gui.so"};
    // Leaving the codec out only skips the copy and deletes nothing, so a test that needs it
    // missing must start from a folder that has not received it.
    if (withCodec) files.insert(files.end(), {"tavcodec.so", "tavcodec.ini"});
    for (const std::string& file : files)
      fs::copy_file(platform_testing::BinaryFolder() / file, folder / file, fs::copy_options::overwrite_existing);
    return folder;
  }

  // Runs the probe of `folder` and returns what it printed.
  std::string Run(const fs::path& folder, int port) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; the read end is of use to the
    // parent alone and is closed in the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = (folder / "xwire_probe").string();
    const std::string portText = std::to_string(port);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(portText.c_str()), nullptr};
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buffer[512];
    // The parent has closed its own write end by now, otherwise read would not report the end when
    // the probe exits. Reading comes before waitpid because a probe that filled the pipe would
    // block and could not exit.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
      printed.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A probe killed by a signal fails here as well as one with a nonzero exit code, and the
    // failure shows what it had printed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    return printed;
  }
};

TEST_F(LibraryLogTest, WritesNothingWithoutTheLogFile) {
  const fs::path folder = Folder(true);
  EXPECT_EQ(Run(folder, HttpPort()), "table=1\npost=1 error=0 result=SUCCESS\n");
  EXPECT_FALSE(fs::exists(folder / "tavxwire.log"));
}

TEST_F(LibraryLogTest, LogsTheExchangeButNoSecret) {
  const fs::path folder = Folder(true);
  // An empty file is enough to switch the log on, but it must exist before the probe starts.
  std::ofstream(folder / "tavxwire.log").close();
  EXPECT_EQ(Run(folder, HttpPort()), "table=1\npost=1 error=0 result=SUCCESS\n");
  const std::string log = Contents(folder / "tavxwire.log");
  // Each piece is looked for on its own, so their order in the log is not checked. The
  // Content-Length stays readable while the credentials, host and password element are masked.
  for (const std::string& expected :
       {std::string(" tavxwire ========== \r\n"),
        "] OpenSession (Server=127.0.0.1 port=" + std::to_string(HttpPort()) + ")\r\n",
        std::string("] OpenRequest (HTTP)\r\n"), std::string("POST /cgi-bin/Password.cgi HTTP/1.0\r\n"),
        std::string("Authorization: ***\r\n"), std::string("Host: ***.***.***.***\r\n"),
        std::string("Host: ***.***.***.***\r\nContent-Length: 221\r\nCache-Control: no-cache\r\n\r\n<?xml"),
        std::string("<PASSWORD>***</PASSWORD>"), std::string("] ReceiveResponse\r\nHTTP/1.1 200 OK\r\n"),
        std::string("] ---- result ----\r\n"), std::string("TAG=RESULT(5) Text=SUCCESS\r\n"),
        std::string("] CloseSession (error=0)\r\n")})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n---\n" << log;
  EXPECT_EQ(log.find("wonder1and"), std::string::npos);
  EXPECT_EQ(log.find("YWxpY2U6d29uZGVyMWFuZA"), std::string::npos);
  // Catches a run of 64 upper-case hex digits anywhere in the log, whichever line it might be on.
  EXPECT_FALSE(std::regex_search(log, std::regex("[0-9A-F]{64}"))) << "no scrambled password";
}

TEST_F(LibraryLogTest, WithoutTheCodecTheLibraryRefusesToWork) {
  const fs::path folder = Folder(false);
  std::ofstream(folder / "tavxwire.log").close();
  // Both the table lookup and the create call report 1114, and the probe still exits normally, as
  // Run expects.
  EXPECT_EQ(Run(folder, HttpPort()), "table=0\ntable error=1114 create=0 error=1114\n");
  const std::string log = Contents(folder / "tavxwire.log");
  // The message names tavcodec.dll although the file that Folder leaves out is tavcodec.so. The
  // system's number may vary, so only digits are asked for.
  EXPECT_TRUE(std::regex_search(log, std::regex("System Error\\(\\d+\\)\r\nMessage: tavcodec\\.dll\r\n$"))) << log;
  // These are the simulator's entries, not the text log: the refusal comes before any request is
  // sent.
  EXPECT_TRUE(Log().Entries().empty());
}

}  // namespace
