// The command formatter against the command texts the printer expects, including its bounds.
#include "pclcommon/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platformgdi/engine.h"

using namespace pcl;

namespace {

struct FormatCase {
  const char* name;
  const char* tmpl;
  std::vector<PclValue> values;
  std::string expected;
};

TEST(FormatPcl, WritesEachConversionInItsOneForm) {
  // %f takes a signed number of 256ths and writes up to three rounded decimals without trailing
  // zeros: 0x180 is 384 / 256 = 1.5, 0x101 is 1.0039 and becomes 1.004, 0xFFFFFF80 is -128 / 256 =
  // -0.5. Hexadecimal is padded to two digits, %c uses the low byte, and any nonzero value is
  // true. An unknown conversion loses its percent sign but uses no value, so the 7 still goes to
  // %d.
  const FormatCase cases[] = {
      {"negative cursor", "\x1B*p%dX", {-12}, "\x1B*p-12X"},
      {"pen up pair", "PU%l,%l;", {10, -20}, "PU10,-20;"},
      {"unsigned", "%u", {std::int64_t{-1}}, "4294967295"},
      {"hex probe name", "%x.tmp", {0x4823}, "4823.tmp"},
      {"hex of one digit", "%x.tmp", {5}, "05.tmp"},
      {"hex upper", "%X", {0xABCDEF01u}, "ABCDEF01"},
      {"hex zero", "%X", {0}, "00"},
      {"fixed one and a half", "%f", {0x180}, "1.5"},
      {"fixed largest fraction", "%f", {0x1FF}, "1.996"},
      {"fixed smallest fraction", "%f", {0x101}, "1.004"},
      {"fixed negative half", "%f", {0xFFFFFF80u}, "-0.5"},
      {"fixed whole", "%f", {0x100}, "1"},
      {"boolean", "%b,%b", {2, 0}, "true,false"},
      {"character", "%c", {0x141}, "A"},
      {"text", "@PJL JOB NAME=\"%s\"", {"page"}, "@PJL JOB NAME=\"page\""},
      {"double percent", "50%%", {}, "50%"},
      {"trailing percent", "abc%", {}, "abc"},
      {"unknown conversion", "%q%d", {7}, "q7"},
  };
  for (const auto& c : cases) {
    char out[64];
    const int length = FormatPclCommand(out, sizeof out, c.tmpl, c.values);
    EXPECT_EQ(std::string(out), c.expected) << c.name;
    // The length returned leaves out the terminating zero.
    EXPECT_EQ(length, static_cast<int>(c.expected.size())) << c.name;
  }
}

TEST(FormatPcl, CommandThatDoesNotFitIsNotWrittenAtAll) {
  char out[10];
  EXPECT_EQ(FormatPcl(out, 10, "PU%l,%l;", {10, -20}), 9);  // 9 bytes and the zero
  EXPECT_STREQ(out, "PU10,-20;");
  // One byte less leaves no room for the zero. The result is -1 and an empty text, never part of a
  // command.
  EXPECT_EQ(FormatPcl(out, 9, "PU%l,%l;", {10, -20}), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(FormatPcl(out, 0, "x"), -1);
  EXPECT_EQ(FormatPcl(out, "%d%d", {1}), -1) << "a list shorter than the template";
  EXPECT_STREQ(out, "");
  // A missing buffer or template gives 0, distinct from the -1 of a command that does not fit or
  // lacks values.
  EXPECT_EQ(FormatPcl(nullptr, 4, "x"), 0);
  EXPECT_EQ(FormatPcl(out, 4, nullptr), 0);
}

TEST(FormatDecimalFraction, PlacesThePointBeforeTheLastDigits) {
  // The digits are padded with zeros until one stands before the point, so 5 with three decimals
  // is 0.005. With no decimals the point is still written.
  const struct {
    std::uint32_t value;
    int decimals;
    const char* expected;
  } cases[] = {{5, 3, "0.005"}, {84, 3, "0.084"}, {12345, 3, "12.345"}, {0, 2, "0.00"}, {123, 0, "123."}};
  for (const auto& c : cases) {
    char out[16];
    EXPECT_EQ(FormatDecimalFraction(c.value, out, sizeof out, c.decimals), static_cast<int>(std::strlen(c.expected)))
        << c.value;
    EXPECT_STREQ(out, c.expected) << c.value << "/" << c.decimals;
  }
  // The text 0.005 needs five characters and the zero, one more than there is room for.
  char small[5];
  EXPECT_EQ(FormatDecimalFraction(5, small, sizeof small, 3), -1);
  EXPECT_STREQ(small, "");
}

TEST(ScaleByTransform, UsesTheScaleOfTheDirection) {
  XFORMOBJ* identity = platform::gdi::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
  XFORMOBJ* half = platform::gdi::CreateXform(XFORML{0.5f, 0, 0, 0.5f, 0, 0});
  // Only x is enlarged, which shows the scale each angle uses: 0 takes y's (10 stays 10), 90 takes
  // x's (30), and 45 gives 20, halfway between them. The half scale cuts 20.5 to 20, and no result
  // falls below 1.
  XFORMOBJ* wide = platform::gdi::CreateXform(XFORML{3, 0, 0, 1, 0, 0});
  EXPECT_EQ(ScaleByTransform(40, identity, 0), 40);
  EXPECT_EQ(ScaleByTransform(0, identity, 0), 1);
  EXPECT_EQ(ScaleByTransform(1, half, 0), 1);
  EXPECT_EQ(ScaleByTransform(41, half, 0), 20);
  EXPECT_EQ(ScaleByTransform(10, wide, 0), 10);
  EXPECT_EQ(ScaleByTransform(10, wide, 90), 30);
  EXPECT_EQ(ScaleByTransform(10, wide, 45), 20);
  // Transforms made by CreateXform belong to the test and are deleted here.
  platform::gdi::DeleteXform(identity);
  platform::gdi::DeleteXform(half);
  platform::gdi::DeleteXform(wide);
}

TEST(WideTexts, BoundedCopiesAndConversions) {
  // Filled with ones so that the terminating zero must really be written. The capacity counts that
  // zero, so four places hold three letters.
  WCHAR out[4] = {1, 1, 1, 1};
  CopyWideBounded(out, u"Albertus", 4);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"Alb\0", 4));
  WCHAR face[kFaceNameCapacity];
  CopyFaceName(face, u"Albertus (WN)");
  EXPECT_EQ(std::u16string(face), u"Albertus (WN)");
  // The name ends well before this place in an uninitialised array, so the copy has to write the
  // last element too.
  EXPECT_EQ(face[kFaceNameCapacity - 1], 0);

  WCHAR wide[8];
  ASSERT_NE(ToWide(wide, 8, "Courier"), nullptr);
  EXPECT_EQ(std::u16string(wide), u"Courier");
  // Seven letters and the zero need eight places. Unlike the bounded copy, the conversions refuse
  // a text that does not fit instead of cutting it.
  EXPECT_EQ(ToWide(wide, 7, "Courier"), nullptr);
  char narrow[8];
  ASSERT_NE(ToNarrow(narrow, 8, u"Arial"), nullptr);
  EXPECT_STREQ(narrow, "Arial");
  EXPECT_EQ(ToNarrow(narrow, 5, u"Arial"), nullptr);
}

TEST(CharsetToCodePage, MapsTheLowByte) {
  // Only the low byte counts: 0x180 has the low byte 128 and gives 932 like charset 128 itself.
  const struct {
    UINT charset, codePage;
  } cases[] = {{2, 42},     {128, 932},  {129, 949},  {134, 936}, {136, 950},  {161, 1253}, {162, 1254}, {177, 1255},
               {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}, {0, 1252},   {1, 1252},   {0x180, 932}};
  for (const auto& c : cases) EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage) << c.charset;
}

}  // namespace
