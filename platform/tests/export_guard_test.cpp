#include "platform/export_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ExportGuard, AnswersTheBodyOrTheMappingsResult) {
  EXPECT_EQ(platform::GuardExport([] { return 5; }, platform::FailWith(-1)), 5);
  EXPECT_EQ(platform::GuardExport([]() -> int { throw std::runtime_error("x"); }, platform::FailWith(-1)), -1);

  // A pointer result fails as nullptr, with the last error the mapping names.
  SetLastError(0);
  const char* text = platform::GuardExport([]() -> const char* { throw std::bad_alloc(); },
                                           platform::FailWith(nullptr, ERROR_OUTOFMEMORY));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);

  // The mapping sees what was thrown, and an export without a result has a mapping without one.
  int failures = 0;
  platform::GuardExport([] { throw 3; },
                        [&]() noexcept {
                          try {
                            throw;
                          } catch (int code) {
                            failures += code;
                          }
                        });
  platform::GuardExport([] {}, [&]() noexcept { ++failures; });
  EXPECT_EQ(failures, 3);
}

}  // namespace
