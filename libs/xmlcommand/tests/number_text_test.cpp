/*
 * Checks the conversions between numbers and text with tables of accepted and refused inputs, and
 * the padding and prefix that a format value selects.
 */
#include <gtest/gtest.h>

#include "number_text.h"

namespace xwire {
namespace {

TEST(NumberTextTest, DecimalTextsMustBeASignAndDigitsOnly) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"+12", true, 12}, {"-7", true, -7},   {"0", true, 0},  {"4294967295", true, -1},  // wraps in 32 bits
      {"12 ", false, 0}, {"", false, 0},     {"-", false, 0}, {" 1", false, 0},
      {"1a", false, 0},  {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    // A start value no case expects shows that a refused text leaves the output untouched.
    int value = 12345;
    EXPECT_EQ(ParseDecimalText(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
  }
}

TEST(NumberTextTest, HexTextsRestartAtAnXAndNeedADigitAfterIt) {
  struct Case {
    const char* text;
    bool ok;
    unsigned value;
  };
  // In "12x34" the x discards the 12, leaving 0x34; only a lower-case x does this, so "0X1A" is
  // refused.
  const Case cases[] = {
      {"ff", true, 255}, {"0x1A", true, 26}, {"x1A", true, 26}, {"12x34", true, 0x34}, {"FFFFFFFFF", true, 0xFFFFFFFF},
      {"0x", false, 0},  {"", false, 0},     {"1g", false, 0},  {"0X1A", false, 0},    {"1A ", false, 0},
  };
  for (const Case& c : cases) {
    unsigned value = 777;
    EXPECT_EQ(ParseHexText(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 777u) << c.text;
  }
}

TEST(NumberTextTest, HexFormatPadsAndPrefixes) {
  EXPECT_EQ(FormatHexText(0, 0), "0");
  // The low part of the format is the minimum digit count: 0x304 gives four digits after "0x",
  // while 0x100 gives "x" without padding.
  EXPECT_EQ(FormatHexText(26, 0x304), "0x001A");
  EXPECT_EQ(FormatHexText(26, 0x100), "x1A");
  EXPECT_EQ(FormatHexText(0xDEADBEEF, 2), "DEADBEEF");
  EXPECT_EQ(FormatHexText(1, 0xF), "000000000000001");
}

}  // namespace
}  // namespace xwire
