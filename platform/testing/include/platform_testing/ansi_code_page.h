#pragma once

// A test's ANSI code page: set for the life of the object, the previous one restored after it.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace platform_testing {

class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(UINT page) : saved_(platform::GetAnsiCodePage()) {
    EXPECT_TRUE(platform::SetAnsiCodePage(page)) << page;
  }
  ~ScopedAnsiCodePage() { platform::SetAnsiCodePage(saved_); }
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

 private:
  UINT saved_;
};

}  // namespace platform_testing
