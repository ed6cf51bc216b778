#include "platform/error.h"

#include <gtest/gtest.h>

#include <thread>

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_INVALID_PARAMETER);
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
