// The trace log: off without its file, emptied when too large, and never holding a password.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "login_flow.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "ugate_testing/ugate_testing.h"
#include "ugate_trace.h"

using namespace ugate_testing;

namespace {

// Binary mode keeps each \r\n as written, which the searches in the log rely on. A missing file
// reads as empty text.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TraceTest : public UgateFixture {
 protected:
  // The trace belongs to the process and not to the fixture, so one opened by a test is closed
  // here before the base class tears down.
  void TearDown() override {
    ugate::TraceClose();
    UgateFixture::TearDown();
  }
  std::filesystem::path LogPath() const { return platform_testing::CurrentRoot() / "tavugate.log"; }
};

TEST_F(TraceTest, NoFileMeansNoTrace) {
  // Opening does not create the file: a trace is written only where the file already exists, which
  // is why the other tests make an empty one first.
  ugate::TraceOpen(LogPath());
  ugate::TraceFormat("line\r\n");
  EXPECT_FALSE(ugate::TraceOn());
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(TraceTest, OversizedFileIsEmptiedAtOpen) {
  { std::ofstream(LogPath(), std::ios::binary) << std::string(12 * 1024 * 1024, 'x'); }
  // The file holds 12 MiB of x at this point. Fewer than 100 bytes may be left, and they must
  // begin with the header line.
  ugate::TraceOpen(LogPath());
  const std::string log = ReadAll(LogPath());
  EXPECT_LT(log.size(), 100u);
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(log.rfind("==================== ", 0), 0u);
}

TEST_F(TraceTest, LoginTraceShowsTheUserButNeverThePassword) {
  { std::ofstream(LogPath()) << ""; }
  ugate::TraceOpen(LogPath());
  AddSimulatorQueue();
  // The password is wrong on purpose: the flow says so, asks again and is cancelled.
  ModalScript script({UserMode(0, "Zq7secretPW")});
  AuthenticationUserInfoW user{};
  // Calls the flow directly and not through the exported table, in the same way as TraceOpen
  // above.
  EXPECT_FALSE(ugate::OpenAuthenticationDialog(kQueue, nullptr, HttpPort(), 0, 0, 1, &user, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(AUTHERR_CANCELLED));
  // Only the first dialog has a scripted step. ModalScript rejects the warning and then the
  // reopened login dialog, and that second rejection is the cancel reported above.
  ASSERT_EQ(script.Seen().size(), 3u);
  EXPECT_EQ(script.Seen()[0], "CUserAuthenUserModeDlg");
  EXPECT_TRUE(script.Seen()[1].startsWith("QMessageBox:Authentication failed.")) << script.Seen()[1].toStdString();
  EXPECT_EQ(script.Seen()[2], "CUserAuthenUserModeDlg");
  const std::string log = ReadAll(LogPath());
  EXPECT_NE(log.find("csUseraccount=alice\r\n"), std::string::npos);
  // The line is written with a mask, so the trace shows that a password was given but not which.
  EXPECT_NE(log.find("csPassword=********\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Zq7secretPW"), std::string::npos);
  EXPECT_NE(log.find("///OpenAuthenticationDialog END bRet=0\r\n"), std::string::npos);
}

// An export refusing its arguments says which export it was in the trace beside the library:
// a copy of the library in a folder of its own, with the trace file there.
TEST_F(TraceTest, FailedArgumentChecksNameTheExport) {
  const std::filesystem::path folder = platform_testing::CurrentRoot() / "program";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(platform_testing::BinaryFolder() / "tavugate.so", folder / "tavugate.so");
  { std::ofstream(folder / "tavugate.log") << ""; }
  {
    // The library is asked for by its .dll name although the copied file ends in .so. The block
    // ends its life before the log is read.
    platform::Library copy = platform::Library::LoadFrom(folder, "tavugate.dll");
    ASSERT_TRUE(copy);
    const auto set = copy.Bind<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW");
    const auto password = copy.Bind<PFN_GetUserPasswordA>("GetUserPasswordA");
    ASSERT_TRUE(set && password);
    const AuthenticationUserInfoW user{};
    // Only the printer name is missing; the password is passed so that its absence from the log
    // can be checked at the end.
    EXPECT_FALSE(set(nullptr, 0, 0, &user, u"secret"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(AUTHERR_PARAMETER));
    char buffer[8];
    // A null buffer with a size of 8 is refused, as is the null pointer for the needed size.
    EXPECT_FALSE(password("Office MFP", "bob", nullptr, sizeof buffer, nullptr));
  }
  const std::string log = ReadAll(folder / "tavugate.log");
  // The number in brackets differs from run to run, so it is matched as digits only.
  EXPECT_TRUE(std::regex_search(log, std::regex("SetAuthenticationUserInfoW parameter error\r\n"
                                                "UserAuthenticateDLL\\(\\d+\\)\r\n")))
      << log;
  EXPECT_TRUE(
      std::regex_search(log, std::regex("GetUserPasswordA parameter error\r\nUserAuthenticateDLL\\(\\d+\\)\r\n")))
      << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

}  // namespace
