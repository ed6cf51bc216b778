// The text lookup over the .lrc file, the resource library and the program's string table.
#include "pagemill/localisation.h"

#include <gtest/gtest.h>

#include "lrc_testing/lrc_writer.h"
#include "pagemill/libraries.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// The loaded resources are shared by the whole process, so the destructor unloads them before the
// next test. The folder's dot matters because the program name has no extension: cutting the path
// at its last dot would end it at "Pellan". The folder member must stay ahead of program, which is
// built from it.
struct LocalisationTest : ::testing::Test {
  fs::path folder = platform_testing::CurrentRoot() / "Apps" / "Pellan.Scan";  // a dot in a folder
  std::u16string program = platform::Utf8ToWide((folder / "Pagemill").string());
  LocalisationTest() { fs::create_directories(folder); }
  ~LocalisationTest() override { pagemill::UnloadLanguageResources(); }
  // Call this before LoadLanguageResourcesFor(), which looks for the library under the program's
  // name followed by "r.so".
  void InstallResourceLibrary() {
    fs::copy_file(pagemill::ProgramFolder() / "pagemill_resource_probe.so", folder / "Pagemillr.so");
  }
};

TEST_F(LocalisationTest, WithoutLanguageResourcesTheProgramsOwnTexts) {
  pagemill::LoadLanguageResourcesFor(program);
  EXPECT_EQ(pagemill::LoadText(21005), u"Failed to save the file.");
  EXPECT_EQ(pagemill::LoadText(20005), std::nullopt);
  EXPECT_EQ(pagemill::LanguageVersionText(), u"-");
  std::map<int, std::u16string> shown;
  pagemill::SetDialogTexts(pagemill::kDeviceSelectionTexts,
                           [&](int control, const std::u16string& text) { shown[control] = text; });
  // Equal sizes prove that each entry delivered a text and that no two entries share a control id,
  // as a repeated id would overwrite its key in the map.
  EXPECT_EQ(shown.size(), pagemill::kDeviceSelectionTexts.size());
  EXPECT_EQ(shown[0], u"Select MFP");
  EXPECT_EQ(shown[3101], u"IP address or Hostname ");
  pagemill::LoadTextTable(pagemill::MessageTexts());
  EXPECT_EQ(pagemill::FindMessageText(21008), u"Please enter the  IP address or hostname.");
  EXPECT_EQ(pagemill::FindMessageText(20005), u"");  // in the table, text nowhere
  // An id outside the table gives nullopt, unlike the empty string above for an id that is listed
  // but has no text.
  EXPECT_EQ(pagemill::FindMessageText(15001), std::nullopt);
}

// Each id stops at a different source. 21005 is in the .lrc file; 21001 is there too, but its
// empty text counts as missing, so the library answers; 21003 is in neither and comes from the
// program's table.
TEST_F(LocalisationTest, LrcThenResourceLibraryThenStringTable) {
  lrc_testing::WriteBytes(folder / "Pagemill.lrc",
                          lrc_testing::SimpleFile({{.id = 21005, .text = u"Speichern fehlgeschlagen."},
                                                   {.id = 21001, .text = u""},  // falls through
                                                   {.id = 21009, .text = std::u16string(2000, u'x')}},
                                                  {2, 1, 0, 7}));
  InstallResourceLibrary();
  pagemill::LoadLanguageResourcesFor(program);
  EXPECT_EQ(pagemill::LoadText(21005), u"Speichern fehlgeschlagen.");
  EXPECT_EQ(pagemill::LoadText(21001), u"Resource: unable to connect");
  EXPECT_EQ(pagemill::LoadText(20005), u"Resource: only here");
  EXPECT_EQ(pagemill::LoadText(21003), u"The file already exists. Replace existing file?");
  // A text of 2000 characters comes back cut to 1025.
  EXPECT_EQ(pagemill::LoadText(21009)->size(), 1025u);
  EXPECT_EQ(pagemill::LoadText(99999), std::nullopt);
  EXPECT_EQ(pagemill::LanguageVersionText(), u"2.1.0.7 !");  // ids were missed

  pagemill::LoadTextTable(pagemill::LabelTexts());
  EXPECT_EQ(pagemill::FindLabelText(8002), u"Resource: colour");
  EXPECT_EQ(pagemill::FindLabelText(8001), u"B/W");

  // Loading again replaces both.
  fs::remove(folder / "Pagemill.lrc");
  // With the .lrc file gone, 21005 falls back to the program's own text, while the library is
  // still found beside the program.
  pagemill::LoadLanguageResourcesFor(program);
  EXPECT_EQ(pagemill::LoadText(21005), u"Failed to save the file.");
  EXPECT_EQ(pagemill::LoadText(20005), u"Resource: only here");
}

TEST(FilterDigitsTest, KeepsDigitsBeforeTheCaret) {
  struct Case {
    std::u16string text;
    int start, end;
    bool removed;
    std::u16string after;
    int caret;
  };
  // Only characters before the caret are filtered: "1a2b" with the caret at 2 loses the a, keeps
  // the b, and the caret moves to 1. With the caret at 0 the x of "x12" stays. The last row has an
  // end beyond the text, which is left as it was.
  const Case cases[] = {
      {u"12a3", 4, 4, true, u"123", 3}, {u"8a0", 2, 2, true, u"80", 1}, {u"x12", 0, 0, false, u"x12", 0},
      {u"123", 3, 3, false, u"123", 3}, {u"a-b", 3, 3, true, u"", 0},   {u"1a2b", 2, 2, true, u"12b", 1},
      {u"12", 1, 9, false, u"12", 9},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    int start = c.start, end = c.end;
    EXPECT_EQ(pagemill::FilterDigits(text, start, end), c.removed) << platform::WideToUtf8(c.text);
    EXPECT_EQ(text, c.after) << platform::WideToUtf8(c.text);
    // The call writes the new caret into end, and a row's caret is compared only if something was
    // removed.
    if (c.removed) {
      EXPECT_EQ(end, c.caret) << platform::WideToUtf8(c.text);
    }
  }
}

}  // namespace
