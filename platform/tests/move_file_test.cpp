/*
 * Checks that MoveFileExW with the delay flag just queues a deletion in the registry, while a call
 * without it acts on the files at once. A helper reads the queue back as raw characters, which the
 * test compares with the exact layout. The steps share two paths and depend on the files the step
 * before left, so their order matters.
 */
#include "platform/move_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

std::u16string PendingOperations() {
  platform::RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager")) return {};
  DWORD type = 0, size = 0;
  // The call without a buffer asks for the size, which comes in bytes; hence the division by the
  // character size below.
  RegQueryValueExW(key.Get(), u"PendingFileRenameOperations", nullptr, &type, nullptr, &size);
  std::u16string list(size / sizeof(char16_t), u'\0');
  RegQueryValueExW(key.Get(), u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<LPBYTE>(list.data()),
                   &size);
  EXPECT_EQ(type, REG_MULTI_SZ);
  return list;
}

TEST(MoveFileEx, DelayedDeletionsAreRecordedAndMovesHappenNow) {
  const fs::path a = platform_testing::CurrentRoot() / "a.chm", b = platform_testing::CurrentRoot() / "b.chm";
  std::ofstream(a) << "a";
  const std::u16string wideA = platform::Utf8ToWide(a.string()), wideB = platform::Utf8ToWide(b.string());
  ASSERT_TRUE(MoveFileExW(wideA.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  // No b.chm exists yet: a delayed deletion is accepted for a missing file too.
  ASSERT_TRUE(MoveFileExW(wideB.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_TRUE(fs::exists(a));  // only recorded
  // An entry is a path with its prefix, then an empty target that means delete, so two NULs follow
  // each path and one more closes the list.
  EXPECT_EQ(PendingOperations(), u"\\??\\" + wideA + u'\0' + u'\0' + u"\\??\\" + wideB + u'\0' + u'\0' + u'\0');

  ASSERT_TRUE(MoveFileExW(wideA.c_str(), wideB.c_str(), 0));
  EXPECT_TRUE(fs::exists(b));
  std::ofstream(a) << "again";
  // The move above left a file at b, so a call without the replace flag must fail.
  EXPECT_FALSE(MoveFileExW(wideA.c_str(), wideB.c_str(), 0));
  EXPECT_EQ(platform::GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExW(wideA.c_str(), wideB.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileExW(wideA.c_str(), nullptr, 0));
  EXPECT_EQ(platform::GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(MoveFileExW(nullptr, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
}

}  // namespace
