/*
 * Sets the Windows version that the platform reports and reads it back through the Windows calls.
 * The version is state of the process: SetVersionInfo replaces it, and GetVersionExW, the
 * processor architecture, the printer driver folder and the 64-bit system folder all have to
 * follow it. Because of that, a test that expects the default depends on no other value being left
 * in place.
 */
#include "platform/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/error.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

OSVERSIONINFOEXW Extended() {
  OSVERSIONINFOEXW info;
  // Filled with a pattern so that a field the call leaves alone shows up as a wrong value and not
  // as a likely zero. The size has to be set after the fill, since it tells the call which record
  // it was given.
  std::memset(&info, 0xCC, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
  return info;
}

TEST(VersionTest, DefaultIsA64BitWorkstationOfVersion61) {
  const OSVERSIONINFOEXW info = Extended();
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(info.szCSDVersion[0], u'\0');
}

TEST(VersionTest, SetVersionIsWhatEveryReaderSees) {
  // The blanks around A and the upper half of the build number have to come back unchanged.
  platform::VersionInfo set{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, 0, u" A "};
  ASSERT_TRUE(platform::SetVersionInfo(set));
  OSVERSIONINFOW basic{};
  basic.dwOSVersionInfoSize = sizeof basic;
  ASSERT_TRUE(GetVersionExW(&basic));
  EXPECT_EQ(basic.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  EXPECT_EQ(basic.dwMinorVersion, 10u);
  EXPECT_EQ(basic.dwBuildNumber, 0x040A08AEu);
  EXPECT_EQ(std::u16string(basic.szCSDVersion), u" A ");

  // A second call replaces the whole version. The product type is read through Extended because
  // the basic record has no such field.
  set = {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, u""};
  ASSERT_TRUE(platform::SetVersionInfo(set));
  EXPECT_EQ(Extended().wProductType, VER_NT_SERVER);
  EXPECT_EQ(Extended().dwMinorVersion, 2u);
}

TEST(VersionTest, RecordOfAnotherSizeIsRefused) {
  OSVERSIONINFOW info{};
  // 100 is the size of neither the basic nor the extended record.
  info.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(platform::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// Every answer about 64-bitness agrees with the spooler's own driver environment.
TEST(VersionTest, SixtyFourBitnessFollowsTheSpoolersEnvironment) {
  // The line runs between NT 5.1 and 5.2: from 5.2 on the system counts as 64-bit, below it and on
  // the non-NT systems it does not. The last row is the default version, so a loop that runs to
  // its end leaves that one set.
  const struct {
    platform::VersionInfo version;
    bool wide;
    const char* driverFolder;
  } systems[] = {
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0, u""}, false, "WIN40"},
      {{VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, 0, u""}, false, "WIN40"},
      {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""}, false, "W32X86"},
      {{VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_SERVER, u""}, false, "W32X86"},
      {{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""}, false, "W32X86"},
      {{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_WORKSTATION, u""}, true, "x64"},
      {{VER_PLATFORM_WIN32_NT, 6, 0, 6002, VER_NT_WORKSTATION, u""}, true, "x64"},
      {{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_SERVER, u""}, true, "x64"},
      {platform::VersionInfo{}, true, "x64"},
  };
  for (const auto& system : systems) {
    const std::string row = std::to_string(system.version.platformId) + " " + std::to_string(system.version.major) +
                            "." + std::to_string(system.version.minor);
    ASSERT_TRUE(platform::SetVersionInfo(system.version));
    EXPECT_EQ(platform::IsWindows64Bit(), system.wide) << row;

    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    EXPECT_EQ(std::filesystem::path(platform::WideToUtf8(folder)).filename(), system.driverFolder) << row;

    SYSTEM_INFO info;
    // The pattern again, so that a field the call skips cannot pass as filled in.
    std::memset(&info, 0xCC, sizeof info);
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, system.wide ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL)
        << row;
    EXPECT_EQ(info.dwPageSize, 4096u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);

    BOOL wow64 = TRUE;
    // On Windows, -1 is the pseudo handle of the current process. wow64 starts as TRUE, so FALSE
    // must have been written by the call; it is expected on the 64-bit rows as well.
    EXPECT_TRUE(IsWow64Process(reinterpret_cast<HANDLE>(-1), &wow64));
    EXPECT_FALSE(wow64) << row;

    WCHAR wow64Folder[MAX_PATH] = {};
    // Cleared in each row, because the 32-bit rows read the error below and must not see one from
    // an earlier row.
    SetLastError(0);
    const UINT length = GetSystemWow64DirectoryW(wow64Folder, MAX_PATH);
    if (system.wide) {
      ASSERT_GT(length, 0u) << row;
      const std::filesystem::path path(platform::WideToUtf8(std::u16string(wow64Folder, length)));
      EXPECT_EQ(path, platform_testing::CurrentRoot() / "SysWOW64");
      EXPECT_TRUE(std::filesystem::is_directory(path));
      EXPECT_TRUE(std::filesystem::is_empty(path));
    } else {
      EXPECT_EQ(length, 0u) << row;
      EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << row;
    }
  }
}

TEST(VersionTest, Wow64FolderInTheBufferFormOfTheSystemFolder) {
  WCHAR full[MAX_PATH] = {};
  const UINT length = GetSystemWow64DirectoryW(full, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(full[length], u'\0');
  // Too small, even by the NUL alone: the size needed with it, the buffer untouched.
  std::vector<WCHAR> small(length, u'x');
  // Success returns the length without the NUL, this failure the size with it, so a caller can
  // tell them apart by comparing the result with its buffer size.
  EXPECT_EQ(GetSystemWow64DirectoryW(small.data(), length), length + 1);
  EXPECT_EQ(small[0], u'x');
  EXPECT_EQ(GetSystemWow64DirectoryW(nullptr, 0), length + 1);
  EXPECT_FALSE(IsWow64Process(nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
