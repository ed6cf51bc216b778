#include "platform/spoolss.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/module.h"

namespace {

// As a driver does it: the library by name, the token taken and given back.
TEST(Spoolss, TheIdentitySwitchesAreTokenNoOps) {
  const platform::Library spoolss = platform::Library::Load("spoolss.dll");
  ASSERT_TRUE(spoolss) << GetLastError();
  const auto revert = spoolss.Bind<PFN_RevertToPrinterSelf>("RevertToPrinterSelf");
  const auto impersonate = spoolss.Bind<PFN_ImpersonatePrinterClient>("ImpersonatePrinterClient");
  ASSERT_NE(revert, nullptr);
  ASSERT_NE(impersonate, nullptr);

  HANDLE token = revert();
  ASSERT_NE(token, nullptr);
  EXPECT_TRUE(impersonate(token));
  // Nested use gives the same token back each time.
  EXPECT_EQ(revert(), token);
  EXPECT_TRUE(impersonate(token));

  SetLastError(0);
  EXPECT_FALSE(impersonate(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
