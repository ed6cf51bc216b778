#include <gtest/gtest.h>

#include "platform/twain.h"

// FIX32 keeps whole numbers exactly, fractions to 1/65536, and rounds half away from zero.
TEST(TwainRecords, Fix32Conversions) {
  const struct {
    float value;
    TW_INT16 whole;
    TW_UINT16 frac;
  } cases[] = {
      {0.0f, 0, 0},       {200.0f, 200, 0},   {8.64f, 8, 41943}, {-1000.0f, -1000, 0},
      {-0.5f, -1, 32768}, {1000.0f, 1000, 0}, {255.0f, 255, 0},  {-1.25f, -2, 49152},
  };
  for (const auto& c : cases) {
    const TW_FIX32 fixed = FloatToFix32(c.value);
    EXPECT_EQ(fixed.Whole, c.whole) << c.value;
    EXPECT_EQ(fixed.Frac, c.frac) << c.value;
    EXPECT_NEAR(Fix32ToFloat(fixed), c.value, 1.0 / 65536) << c.value;
  }
}
