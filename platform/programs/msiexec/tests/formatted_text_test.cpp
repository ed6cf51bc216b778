// Formatted text against the documented rules: references of each kind, escapes, nested names,
// {} groups, and brackets that stay as written.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixed_scope.h"
#include "formatted_text.h"
#include "platform/text.h"

namespace {

struct Case {
  std::u16string text;
  std::u16string expected;
};

TEST(FormattedTextTest, ExpandsReferences) {
  ::setenv("MSIEXEC_TEST_VAR", "set", 1);
  const msiexec_testing::FixedScope scope;
  const Case cases[] = {
      {u"plain text", u"plain text"},
      {u"[Name]", u"Tervane"},
      {u"[Unset]x", u"x"},
      {u"[INSTALLDIR]bin/tool", u"/opt/Tervane/bin/tool"},
      {u"[#tool.bin]", u"/opt/Tervane/tool.bin"},
      {u"[!tool.bin]", u"/opt/Tervane/tool.bin"},
      {u"[#nope]|", u"|"},
      {u"[$Core]", u"/opt/Tervane/"},
      {u"[%MSIEXEC_TEST_VAR]", u"set"},
      {u"[%MSIEXEC_TEST_UNSET]", u""},
      {u"[\\[]Name[\\]]", u"[Name]"},
      {u"a[~]b[~]", std::u16string(u"a\0b\0", 4)},
      {u"[[Indirect]]", u"Tervane"},
      {u"[]", u""},
      // Groups.
      {u"{[Empty] gone}kept", u"kept"},
      {u"{shown [Name]}", u"shown Tervane"},
      {u"{[Name][Unset]}", u""},
      {u"{no references}", u"{no references}"},
      {u"{outer {[Name]}}", u"outer Tervane"},
      // A pair of one kind ends inside one of the other: the inner bracket pairs with nothing.
      {u"[Name{]x}", u"x}"},
      {u"{[Name]x[}]", u"Tervanex[]"},
      // What stays as written.
      {u"[Name", u"[Name"},
      {u"Name]", u"Name]"},
      {u"{[Name]", u"{Tervane"},
      {u"}{", u"}{"},
  };
  for (const Case& c : cases) EXPECT_EQ(msiexec::FormatText(c.text, scope), c.expected) << platform::WideToUtf8(c.text);
}

// A million brackets that pair with nothing stay as written, expanded in one pass over the text
// rather than a search from each bracket.
TEST(FormattedTextTest, ManyUnpairedBracketsCostTheirLength) {
  const msiexec_testing::FixedScope scope;
  constexpr std::size_t kCount = 1000000;
  std::u16string alternating;
  for (std::size_t i = 0; i < kCount / 2; ++i) alternating += u"[{";
  for (const std::u16string& text : {std::u16string(kCount, u'['), std::u16string(kCount, u'{'), alternating})
    EXPECT_TRUE(msiexec::FormatText(text, scope) == text) << platform::WideToUtf8(text.substr(0, 2));
}

TEST(FormattedTextTest, DeepNestingStaysBounded) {
  const msiexec_testing::FixedScope scope;
  const std::u16string deep = std::u16string(5000, u'[') + u"Name" + std::u16string(5000, u']');
  EXPECT_LE(msiexec::FormatText(deep, scope).size(), deep.size());
}

}  // namespace
