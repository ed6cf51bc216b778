/*
 * Tests looking up strings by module and id, and the LoadString calls that copy them into fixed
 * buffers. The static g_strings declares this program's table before the tests run, and a probe
 * library brings a second one that lasts until it is unloaded. The buffer tests check that text is
 * cut only between whole characters, in UTF-16 and in several ANSI code pages.
 */
#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform_testing/ansi_code_page.h"
#include "platform_testing/fresh_root.h"

namespace {

// The id 104 appears twice on purpose, to fix that the first entry wins. 103 ends in a surrogate
// pair, so it is four UTF-16 units long.
const platform::StringTableEntry kStrings[] = {
    {100, u"Program: shared id"}, {101, u"Gr\u00FC\u00DFe"}, {102, u"\u65E5\u672C\u8A9E"},
    {103, u"ab\U0001F600"},       {104, u"first of two"},    {104, u"second of two"},
};
const platform::ModuleStringTable g_strings(kStrings);

std::u16string Load(HMODULE module, UINT id) {
  std::u16string text;
  // The marker keeps an id that is not found apart from one whose text is empty.
  return platform::LoadModuleString(module, id, text) ? text : u"<missing>";
}

TEST(StringTable, FindsTheTextsOfTheModuleThatDeclaredThem) {
  EXPECT_EQ(g_strings.Module(), platform::CurrentModule());
  EXPECT_EQ(Load(platform::CurrentModule(), 100), u"Program: shared id");
  EXPECT_EQ(Load(nullptr, 101), u"Gr\u00FC\u00DFe");  // null names the main program
  EXPECT_EQ(Load(platform::CurrentModule(), 104), u"first of two");
  EXPECT_EQ(Load(platform::CurrentModule(), 999), u"<missing>");
}

TEST(StringTable, EachLoadedModuleHasItsOwnTableUntilItIsUnloaded) {
  HMODULE probe = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "StringTableProbe.dll");
  ASSERT_NE(probe, nullptr);
  HMODULE program = platform::CurrentModule();
  EXPECT_EQ(Load(probe, 100), u"Probe: shared id");
  EXPECT_EQ(Load(program, 100), u"Program: shared id");
  // The program holds 101, but a lookup in one module does not fall back to another.
  EXPECT_EQ(Load(probe, 101), u"<missing>");

  // The resource chain answers with the first module that holds the id.
  const HMODULE programFirst[] = {program, probe};
  const HMODULE probeFirst[] = {probe, program};
  EXPECT_EQ(platform::FindStringResourceHandle(programFirst, 100), program);
  EXPECT_EQ(platform::FindStringResourceHandle(probeFirst, 100), probe);
  EXPECT_EQ(platform::FindStringResourceHandle(programFirst, 200), probe);
  EXPECT_EQ(platform::FindStringResourceHandle(programFirst, 999), nullptr);

  ASSERT_TRUE(FreeLibrary(probe));
  // The array still holds the handle of the unloaded library, and the search has to pass over it.
  EXPECT_EQ(platform::FindStringResourceHandle(programFirst, 200), nullptr);
}

TEST(StringTable, LoadStringWCutsToTheBufferWithoutSplittingASurrogatePair) {
  WCHAR buffer[8];
  // The size counts the terminator, so 8 leaves room for the seven units of "Program".
  EXPECT_EQ(LoadStringW(nullptr, 100, buffer, 8), 7);
  EXPECT_EQ(std::u16string(buffer), u"Program");
  EXPECT_EQ(LoadStringW(nullptr, 103, buffer, 4), 2);  // "ab" and half the emoji would fit
  EXPECT_EQ(std::u16string(buffer), u"ab");
  // Shows that a missing id still writes an empty string over the old contents.
  buffer[0] = u'x';
  EXPECT_EQ(LoadStringW(nullptr, 999, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadStringW(nullptr, 100, nullptr, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(LoadStringW(nullptr, 100, buffer, 0), 0);
}

TEST(StringTable, LoadStringAConvertsAndNeverCutsACharacterInTwo) {
  struct Case {
    UINT codePage;
    UINT id;
    int bufferMax;
    std::u16string expected;
  };
  // bufferMax counts bytes including the terminator. For 101 in UTF-8, size 4 leaves three bytes:
  // "Gr" takes two and the next character needs two more, so it is dropped whole.
  const Case cases[] = {
      {CP_UTF8, 101, 32, u"Gr\u00FC\u00DFe"},
      {CP_UTF8, 101, 4, u"Gr"},      // "\u00FC" is two bytes: only one would fit
      {CP_UTF8, 102, 6, u"\u65E5"},  // three bytes each
      {CP_UTF8, 102, 3, u""},
      {CP_UTF8, 103, 5, u"ab"},        // four bytes
      {1252, 101, 4, u"Gr\u00FC"},     // one byte each
      {932, 102, 6, u"\u65E5\u672C"},  // two bytes each
      {932, 102, 4, u"\u65E5"},
  };
  for (const Case& c : cases) {
    // Stays in force for the rest of the pass, so AnsiToWide() decodes with the same code page
    // that LoadStringA() encoded with.
    platform_testing::ScopedAnsiCodePage page(c.codePage);
    char buffer[32];
    const int length = LoadStringA(nullptr, c.id, buffer, c.bufferMax);
    EXPECT_EQ(platform::AnsiToWide(std::string(buffer, static_cast<std::size_t>(length))), c.expected)
        << "code page " << c.codePage << ", id " << c.id << ", size " << c.bufferMax;
    EXPECT_EQ(buffer[length], 0);
  }
}

}  // namespace
