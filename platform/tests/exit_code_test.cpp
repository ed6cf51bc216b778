/*
 * Checks that a 32-bit exit code reaches the launcher although a Unix exit status holds only 8
 * bits. The program reports the whole code over a channel, and the status serves when nothing was
 * reported.
 */
#include "platform/exit_code.h"

#include <gtest/gtest.h>

#include "platform/launcher.h"
#include "platform/module.h"

namespace {

std::filesystem::path Helper() { return platform::ModulePath(nullptr).parent_path() / "platform_exit_code_helper"; }

TEST(ExitCodeTest, WholeCodeReachesTheLauncher) {
  // 0x11111 becomes its low byte 0x11, but 0x100 and 0x400000 have a low byte of zero and become
  // 255, so that a failure does not look like success.
  const struct {
    DWORD code;
    int status;
  } cases[] = {{0, 0}, {1, 1}, {0x11111, 0x11}, {0x400000, 255}, {0x4448, 0x48}, {0xFFFFFFFF, 255}, {0x100, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ExitStatusOf(c.code), c.status) << c.code;
    platform::Process process = platform::StartProgram(Helper(), {std::to_string(c.code)});
    ASSERT_TRUE(process.Wait()) << c.code;
    EXPECT_EQ(process.ExitCode(), static_cast<int>(c.code)) << c.code;
  }
}

TEST(ExitCodeTest, ProgramThatReportsNothingIsReadByItsStatus) {
  // Without its one argument the helper returns 2 from main and reports nothing.
  platform::Process process = platform::StartProgram(Helper(), {});
  ASSERT_TRUE(process.Wait());
  EXPECT_EQ(process.ExitCode(), 2);
}

TEST(ExitCodeTest, WithoutChannelOnlyTheStatusIsGiven) {
  unsetenv(platform::kExitCodeFdVariable);
  EXPECT_EQ(platform::ReportExitCode(0x400000), 255);
  EXPECT_EQ(platform::ReportExitCode(0), 0);
}

}  // namespace
