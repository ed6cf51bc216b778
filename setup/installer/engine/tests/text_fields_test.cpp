// The configuration's field readers: quoted splitting and leading integers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "rollout/text_fields.h"

namespace rollout {
namespace {

using Fields = std::vector<std::u16string>;

TEST(SplitQuotedTest, FieldsAsTheRulesCutThem) {
  struct Case {
    std::u16string text;
    char16_t separator;
    Fields fields;
  };
  const Case cases[] = {
      {u"", u',', {}},
      {u"a;b;", u';', {u"a", u"b", u""}},
      {u"a", u',', {u"a"}},
      {u",", u',', {u"", u""}},
      {u"  a  , b\t", u',', {u"a", u"b"}},
      // A quoted run keeps separators and inner white space; its opening quote stays in the field
      // (stripped when it leads), the closing one goes, so white space before it is trimmed.
      {u"\"x, y\",z", u',', {u"x, y", u"z"}},
      {u"\"  padded  \"", u',', {u"  padded"}},
      {u"pre\"a,b\"post,c", u',', {u"pre\"a,bpost", u"c"}},
      // Quotes left at the ends after trimming are stripped; an unclosed run runs to the end.
      {u"\"\"\"a\"\"\",b", u',', {u"a", u"b"}},
      {u"\"open,still;open", u',', {u"open,still;open"}},
      {u"0,HKLM,\"k\";1,V,0,1", u';', {u"0,HKLM,\"k", u"1,V,0,1"}},
  };
  for (const Case& c : cases) {
    Fields fields{u"kept"};
    SplitQuoted(c.text, c.separator, fields);
    Fields expected{u"kept"};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(fields, expected) << platform::WideToUtf8(c.text);
  }
}

TEST(ReadLeadingIntegerTest, DecimalAndHexadecimalAsTheRuntimeReadsThem) {
  struct Case {
    std::u16string text;
    bool hex;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {u"12", false, 12},         {u"  -7x", false, -7},       {u"+3", false, 3},
      {u"0x10", false, 0},        {u"0x10", true, 16},         {u"0XfF", true, 255},
      {u"0x", true, 0},           {u"0xg", true, 0},           {u"abc", true, std::nullopt},
      {u"", false, std::nullopt}, {u"-", false, std::nullopt}, {u"99999999999999999999999", false, INT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingInteger(c.text, c.hex), c.value) << platform::WideToUtf8(c.text);
  EXPECT_EQ(ReadDecimal(u"0x1F"), 0);
  EXPECT_EQ(ReadDecimal(u"4294967297"), 2147483647);
  EXPECT_EQ(ReadDecimal(u"-4294967297"), -2147483647 - 1);
}

}  // namespace
}  // namespace rollout
