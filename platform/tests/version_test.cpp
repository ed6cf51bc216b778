#include "platform/version.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"

namespace {

OSVERSIONINFOEXW Extended() {
  OSVERSIONINFOEXW info;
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
  platform::VersionInfo set{VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, 0, u" A "};
  ASSERT_TRUE(platform::SetVersionInfo(set));
  OSVERSIONINFOW basic{};
  basic.dwOSVersionInfoSize = sizeof basic;
  ASSERT_TRUE(GetVersionExW(&basic));
  EXPECT_EQ(basic.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  EXPECT_EQ(basic.dwMinorVersion, 10u);
  EXPECT_EQ(basic.dwBuildNumber, 0x040A08AEu);
  EXPECT_EQ(std::u16string(basic.szCSDVersion), u" A ");

  set = {VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, u""};
  ASSERT_TRUE(platform::SetVersionInfo(set));
  EXPECT_EQ(Extended().wProductType, VER_NT_SERVER);
  EXPECT_EQ(Extended().dwMinorVersion, 2u);
}

TEST(VersionTest, RecordOfAnotherSizeIsRefused) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(platform::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
