// The OS code of the Windows the version service plays.
#include "rollout/os_code.h"

#include <gtest/gtest.h>

#include "platform/version.h"

namespace rollout {
namespace {

// Checks the OS code, processor and server answers for a range of Windows versions, from 95 to 10.
// Each row of one table is set as the platform's current version, and the functions under test
// then read it from there, since none of them takes a version argument. The version must therefore
// be set before each round of queries.
constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;

TEST(OSCodeTest, EveryPlayedWindows) {
  const struct {
    const char* name;
    platform::VersionInfo version;
    // The code adds up from bits: 0x100 for the 9x family or 0x200 for NT, 0x400 for a server,
    // 0x800 for x64, and a low part for the release. Server 2003 is 0x800 + 0x400 + 0x200 + 0x08 =
    // 0xE08. A domain controller counts as a server.
    DWORD code;
    WORD processor;
    bool server;
  } cases[] = {
      {"95", {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x040003B6, 0, u""}, 0x101, 1, false},
      {"95 OSR2", {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x04000457, 0, u""}, 0x102, 1, false},
      {"98", {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A07CE, 0, u""}, 0x104, 1, false},
      {"98 SE", {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, 0, u""}, 0x108, 1, false},
      {"Me", {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8, 0, u""}, 0x110, 1, false},
      {"9x version 5", {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 100, 0, u""}, 0, 1, false},
      {"NT 3.51", {VER_PLATFORM_WIN32_NT, 3, 51, 1057, kWorkstation, u""}, 0x201, 1, false},
      {"NT 4 workstation", {VER_PLATFORM_WIN32_NT, 4, 0, 1381, kWorkstation, u""}, 0x202, 1, false},
      {"NT 4 server", {VER_PLATFORM_WIN32_NT, 4, 0, 1381, kServer, u""}, 0x602, 1, true},
      {"NT 4 domain controller", {VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_DOMAIN_CONTROLLER, u""}, 0x602, 1, true},
      {"2000 Professional", {VER_PLATFORM_WIN32_NT, 5, 0, 2195, kWorkstation, u""}, 0x204, 1, false},
      {"2000 Server", {VER_PLATFORM_WIN32_NT, 5, 0, 2195, kServer, u""}, 0x604, 1, true},
      {"XP", {VER_PLATFORM_WIN32_NT, 5, 1, 2600, kWorkstation, u""}, 0x208, 1, false},
      // From NT 5.2 on the native environment is "Windows x64": 0x800 and processor x64.
      {"XP x64", {VER_PLATFORM_WIN32_NT, 5, 2, 3790, kWorkstation, u""}, 0xA08, 2, false},
      {"Server 2003", {VER_PLATFORM_WIN32_NT, 5, 2, 3790, kServer, u""}, 0xE08, 2, true},
      {"Vista", {VER_PLATFORM_WIN32_NT, 6, 0, 6002, kWorkstation, u""}, 0xA10, 2, false},
      {"7", {VER_PLATFORM_WIN32_NT, 6, 1, 7601, kWorkstation, u""}, 0xA10, 2, false},
      {"Server 2008 R2", {VER_PLATFORM_WIN32_NT, 6, 1, 7601, kServer, u""}, 0xE10, 2, true},
      {"10", {VER_PLATFORM_WIN32_NT, 10, 0, 19045, kWorkstation, u""}, 0xA10, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::SetVersionInfo(c.version));
    // The processor starts at 77, which no row expects, so the check proves it is written even
    // where the code stays 0.
    OSCode os{0, 77};
    GetOSCode(os);
    EXPECT_EQ(os.code, c.code) << std::hex << os.code;
    EXPECT_EQ(os.processor, c.processor);
    EXPECT_EQ(IsServer(), c.server);
    EXPECT_FALSE(IsWow64());
  }
}

}  // namespace
}  // namespace rollout
