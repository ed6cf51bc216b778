/*
 * Checks that platform::Format follows printf's conversions and returns long results whole, here
 * 10,002 characters.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

TEST(Format, FormatsIntoAStringOfAnyLength) {
  EXPECT_EQ(platform::Format("[%5.3f] %s=%d", 1.5, "key", 42), "[1.500] key=42");
  EXPECT_EQ(platform::Format("%s", ""), "");
  const std::string longText(10000, 'x');
  EXPECT_EQ(platform::Format("<%s>", longText.c_str()), "<" + longText + ">");
}
