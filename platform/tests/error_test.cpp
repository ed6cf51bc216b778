/*
 * Checks that the last error is kept per thread, that the constants have their Windows numbers,
 * and how errno values map to them.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <utility>

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_INVALID_PARAMETER);
  // Starts as something other than ERROR_SUCCESS, so the zero checked later must have been read by
  // the new thread, which begins without an error.
  DWORD seenByOther = 1;
  std::thread([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_OUTOFMEMORY);
  }).join();
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), 87u);
}

TEST(LastError, WindowsNumbers) {
  EXPECT_EQ(ERROR_OUTOFMEMORY, 14u);
  EXPECT_EQ(ERROR_HANDLE_EOF, 38u);
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, 122u);
  EXPECT_EQ(ERROR_ALREADY_EXISTS, 183u);
  EXPECT_EQ(ERROR_MORE_DATA, 234u);
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, 259u);
}

TEST(LastError, FromErrno) {
  const std::pair<int, DWORD> cases[] = {{ENOENT, ERROR_FILE_NOT_FOUND},    {ENOTDIR, ERROR_PATH_NOT_FOUND},
                                         {EACCES, ERROR_ACCESS_DENIED},     {EISDIR, ERROR_ACCESS_DENIED},
                                         {ENOMEM, ERROR_NOT_ENOUGH_MEMORY}, {ENOSPC, ERROR_DISK_FULL},
                                         {ENOEXEC, ERROR_BAD_EXE_FORMAT}};
  for (auto [error, expected] : cases) EXPECT_EQ(platform::ErrorFromErrno(error), expected) << error;
  // EIO has no entry of its own, so the result is the general failure or, when the caller names
  // one, that fallback.
  EXPECT_EQ(platform::ErrorFromErrno(EIO), ERROR_GEN_FAILURE);
  EXPECT_EQ(platform::ErrorFromErrno(EIO, ERROR_WRITE_FAULT), ERROR_WRITE_FAULT);
}
