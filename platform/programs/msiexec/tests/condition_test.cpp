// Conditions against the documented grammar: values, comparisons, substring and bitwise operators,
// the binding of the logic words, and the conditions that do not parse.
#include <gtest/gtest.h>

#include <cstdlib>

#include "condition.h"
#include "fixed_scope.h"

namespace {

struct Case {
  const char16_t* condition;
  std::optional<bool> expected;
};

TEST(ConditionTest, EvaluatesTheGrammar) {
  ::setenv("MSIEXEC_TEST_VAR", "set", 1);
  const msiexec_testing::FixedScope scope;
  const Case cases[] = {
      {u"", true},
      {u"  ", true},
      // Values alone.
      {u"Name", true},
      {u"Zero", true},
      {u"Empty", false},
      {u"Unset", false},
      {u"0", false},
      {u"7", true},
      {u"%MSIEXEC_TEST_VAR", true},
      {u"%MSIEXEC_TEST_UNSET", false},
      // Property text against integers, strings against strings.
      {u"VersionNT >= 500", true},
      {u"VersionNT = 501", true},
      {u"VersionNT > \"600\"", false},
      {u"Big > 9", true},
      {u"Big > \"9\"", false},
      {u"Minus < 0", true},
      {u"Minus = -4", true},
      {u"Name = 5", false},
      {u"Name <> 5", true},
      {u"Name < 5", false},
      {u"Name = \"Tervane\"", true},
      {u"Name = \"tervane\"", false},
      {u"Name ~= \"tervane\"", true},
      {u"Name <> \"Tervane\"", false},
      {u"Name < \"Z\"", true},
      {u"Empty = \"\"", true},
      {u"Unset = Empty", true},
      // Substrings, and the same operators on integers.
      {u"Name >< \"rva\"", true},
      {u"Name >< \"RVA\"", false},
      {u"Name ~>< \"RVA\"", true},
      {u"Name << \"Ter\"", true},
      {u"Name << \"ane\"", false},
      {u"Name >> \"ane\"", true},
      {u"Mixed ~<< \"ab\"", true},
      {u"Big >< 4464", true},
      {u"Big >< 2", false},
      {u"Big << 1", true},
      {u"Big >> 4464", true},
      {u"Big >> 70000", false},
      // Component and feature states.
      {u"?Core = 3", true},
      {u"?Extra = 2", true},
      {u"$Extra = -1", true},
      {u"$Core = 3 AND &Main = 3 AND !Main = 2", true},
      {u"?Nope = 3", false},
      // Logic: NOT binds tightest, then AND, OR, XOR, EQV, IMP.
      {u"NOT Name", false},
      {u"not Empty", true},
      {u"NOT Empty AND Empty", false},
      {u"Name OR Empty AND Empty", true},
      {u"(Name OR Empty) AND Empty", false},
      {u"Name XOR Empty OR Name", false},
      {u"Name EQV Name", true},
      {u"Name EQV Empty", false},
      {u"Empty IMP Name EQV Empty", true},
      {u"Name IMP Empty", false},
      {u"Name and Name Or Empty", true},
      {u"((NOT (Name = \"x\")))", true},
      {u"ORDER", false},  // a property whose name starts with a logic word
      // Conditions that do not parse.
      {u"Name =", std::nullopt},
      {u"(Name", std::nullopt},
      {u"Name)", std::nullopt},
      {u"Name AND", std::nullopt},
      {u"\"open", std::nullopt},
      {u"= 3", std::nullopt},
      {u"Name ~", std::nullopt},
      {u"Name Name", std::nullopt},
      {u"99999999999 = 1", std::nullopt},
      {u"NOT = 1", std::nullopt},
      {u"?", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(msiexec::EvaluateCondition(c.condition, scope), c.expected)
        << std::string(c.condition, c.condition + std::char_traits<char16_t>::length(c.condition));
  }
}

TEST(ConditionTest, DeepNestingIsRefusedNotOverflowed) {
  const msiexec_testing::FixedScope scope;
  std::u16string deep = std::u16string(10000, u'(') + u"Name" + std::u16string(10000, u')');
  EXPECT_EQ(msiexec::EvaluateCondition(deep, scope), std::nullopt);
  std::u16string nots;
  for (int i = 0; i < 10000; ++i) nots += u"NOT ";
  EXPECT_EQ(msiexec::EvaluateCondition(nots + u"Name", scope), std::nullopt);
  EXPECT_EQ(msiexec::EvaluateCondition(u"((NOT NOT Name))", scope), true);
}

}  // namespace
