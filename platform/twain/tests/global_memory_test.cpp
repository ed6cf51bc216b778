/*
 * Checks the global memory functions from the caller's side: contents and size last until the
 * block is freed, unknown handles are refused with an error code, and a fixed block's handle
 * doubles as its address.
 */
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"

TEST(GlobalMemory, BlockKeepsSizeAndBytesUntilFreed) {
  HGLOBAL block = GlobalAlloc(GHND, 10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 10u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // Nine letters and the terminator fill the ten bytes exactly.
  std::memcpy(bytes, "container", 10);
  // FALSE is the expected answer here: the only lock is gone and the count is 0.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "container");
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, StaleAndForeignHandlesAreRefused) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_EQ(GlobalFree(block), nullptr);
  int local = 0;
  // A freed handle, an address that was never allocated, and null.
  for (HGLOBAL handle : {block, static_cast<HGLOBAL>(&local), static_cast<HGLOBAL>(nullptr)}) {
    SetLastError(0);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GlobalFree(handle), handle);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), block);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalSize(block), 8u);
  EXPECT_EQ(static_cast<unsigned char*>(block)[7], 0);
  EXPECT_EQ(GlobalFree(block), nullptr);
  // Getting the handle back means failure, as the first call already removed the block.
  EXPECT_EQ(GlobalFree(block), block);
}
