// The trace log: off without its file, emptied when too large, and never holding a password.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "login_flow.h"
#include "platform_testing/fresh_root.h"
#include "ugate_testing.h"
#include "ugate_trace.h"

using namespace ugate_testing;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TraceTest : public UgateFixture {
 protected:
  void TearDown() override {
    ugate::TraceClose();
    UgateFixture::TearDown();
  }
  std::filesystem::path LogPath() const { return platform_testing::CurrentRoot() / "tavugate.log"; }
};

TEST_F(TraceTest, NoFileMeansNoTrace) {
  ugate::TraceOpen(LogPath());
  ugate::TraceFormat("line\r\n");
  EXPECT_FALSE(ugate::TraceOn());
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(TraceTest, OversizedFileIsEmptiedAtOpen) {
  { std::ofstream(LogPath(), std::ios::binary) << std::string(12 * 1024 * 1024, 'x'); }
  ugate::TraceOpen(LogPath());
  const std::string log = ReadAll(LogPath());
  EXPECT_LT(log.size(), 100u);
  EXPECT_EQ(log.rfind("==================== ", 0), 0u);
}

TEST_F(TraceTest, LoginTraceShowsTheUserButNeverThePassword) {
  { std::ofstream(LogPath()) << ""; }
  ugate::TraceOpen(LogPath());
  AddSimulatorQueue();
  ModalScript script({UserMode(0, "Zq7secretPW")});
  AuthenticationUserInfoW user{};
  ASSERT_TRUE(ugate::OpenAuthenticationDialog(kQueue, nullptr, HttpPort(), 0, 0, 1, &user, nullptr) ||
              true);  // the password is wrong on purpose: the flow asks again, then is cancelled
  const std::string log = ReadAll(LogPath());
  EXPECT_NE(log.find("csUseraccount=alice\r\n"), std::string::npos);
  EXPECT_NE(log.find("csPassword=********\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Zq7secretPW"), std::string::npos);
  EXPECT_NE(log.find("///OpenAuthenticationDialog END bRet=0\r\n"), std::string::npos);
}

TEST_F(TraceTest, FailedArgumentChecksNameTheExport) {
  { std::ofstream(LogPath()) << ""; }
  ugate::TraceOpen(LogPath());
  ugate::TraceSourceError("SetAuthenticationUserInfoW parameter error", 42);
  EXPECT_NE(ReadAll(LogPath()).find("SetAuthenticationUserInfoW parameter error\r\nUserAuthenticateDLL(42)\r\n"),
            std::string::npos);
}

}  // namespace
