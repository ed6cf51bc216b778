/*
 * Checks the Windows calls for a restart, which here only record the request for
 * PendingExitWindows to return. In the NT family a restart needs the shutdown privilege, gained by
 * opening the process token, looking up the privilege and adjusting the token; a log-off and the
 * 9x family need none. The tests switch the privilege off before a case that should work without
 * it.
 */
#include "platform/exit_windows.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/error.h"
#include "platform/version.h"
#include "platform_testing/pending_exit_windows.h"

namespace {

// The calls a program makes before it restarts Windows; whether they all worked.
bool EnableShutdown(DWORD access, DWORD attributes) {
  HANDLE token = nullptr;
  LUID luid{};
  if (!OpenProcessToken(GetCurrentProcess(), access, &token) ||
      !LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &luid))
    return false;
  TOKEN_PRIVILEGES privileges{1, {{luid, attributes}}};
  // AdjustTokenPrivileges can return TRUE without having assigned the privilege, and only the last
  // error tells, so both are checked.
  return AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == 0;
}

TEST(ExitWindows, ARestartNeedsTheShutdownPrivilegeAndIsOnlyRecorded) {
  // Attributes of 0 switch the privilege off, which still counts as a successful adjustment.
  ASSERT_TRUE(EnableShutdown(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, 0));
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
  EXPECT_EQ(platform_testing::PendingExitWindows(), std::nullopt);

  // A token opened only for queries cannot change its privileges.
  EXPECT_FALSE(EnableShutdown(TOKEN_QUERY, SE_PRIVILEGE_ENABLED));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));

  ASSERT_TRUE(EnableShutdown(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, SE_PRIVILEGE_ENABLED));
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(platform_testing::PendingExitWindows(), EWX_REBOOT);
  // A log-off needs no privilege.
  ASSERT_TRUE(EnableShutdown(TOKEN_ADJUST_PRIVILEGES, 0));
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF | EWX_FORCE, 0));
  EXPECT_EQ(platform_testing::PendingExitWindows(), EWX_LOGOFF | EWX_FORCE);
}

TEST(ExitWindows, TheNineXFamilyRestartsWithoutPrivileges) {
  ASSERT_TRUE(EnableShutdown(TOKEN_ADJUST_PRIVILEGES, 0));
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, VER_NT_WORKSTATION, u""}));
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(platform_testing::PendingExitWindows(), EWX_REBOOT);
}

TEST(ExitWindows, PrivilegeCallsRefuseWhatTheyDoNotKnow) {
  LUID luid{};
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &luid));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);
  // An empty system name means this machine, like null, and the privilege name is matched without
  // regard to case.
  EXPECT_TRUE(LookupPrivilegeValueW(u"", u"seshutdownprivilege", &luid));
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(42), TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A process handle is not a token, so it is refused here.
  EXPECT_FALSE(AdjustTokenPrivileges(GetCurrentProcess(), TRUE, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
  // This LUID names no privilege the token holds: the call succeeds, yet the last error reports
  // what was left out.
  TOKEN_PRIVILEGES unknown{1, {{{5, 0}, SE_PRIVILEGE_ENABLED}}};
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &unknown, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ALL_ASSIGNED);
}

}  // namespace
