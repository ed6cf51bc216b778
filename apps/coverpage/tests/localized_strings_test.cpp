/*
 * Checks how texts are looked up by id, with built-in texts as the fallback for a string file. The
 * open file is state shared by the whole process: LrcOpenPath and LrcOpenForModule set it, and
 * CLrcText and the other Lrc functions read it. Each test therefore builds its own file, writes it
 * under its own root and opens it, and LrcCloseAll runs after each one so that the next begins
 * with none.
 */
#include "leafwright/localized_strings.h"

#include <gtest/gtest.h>

#include "leafwright/resources.h"
#include "lrc_testing/lrc_writer.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"

namespace leafwright {
namespace {

namespace fs = std::filesystem;
using lrc_testing::Entry;

// Extra data of a menu command's shortcut: the accelerator letter, then the words given.
std::string ShortcutWords(std::initializer_list<WORD> words) {
  // Each word is stored low byte first, so {3, 5} becomes the bytes 03 00 05 00.
  std::string bytes;
  for (WORD word : words) {
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
  }
  return bytes;
}

class LocalizedStringsTest : public ::testing::Test {
 protected:
  void TearDown() override { LrcCloseAll(); }

  // Writes the entries as a string file in the test's root and opens it.
  void Open(const std::vector<Entry>& entries, std::array<BYTE, 4> version = {1, 0, 0, 0}) {
    // The path is the same on each call, so a test that opens several files in turn replaces the
    // file, and lookups then see the newest one.
    const fs::path path = platform_testing::CurrentRoot() / "strings.lrc";
    lrc_testing::WriteBytes(path, lrc_testing::SimpleFile(entries, version));
    ASSERT_TRUE(LrcOpenPath(path.u16string()));
  }
};

TEST_F(LocalizedStringsTest, WithoutAFileEveryTextIsTheBuiltInOne) {
  CLrcText texts;
  EXPECT_EQ(texts.GetString(62578), "Upload fail!");
  EXPECT_EQ(texts.GetString(62564), "This file is invalid format, It cannot be opened!");
  EXPECT_EQ(texts.GetString(62659), "&Save\tCtrl+S");
  EXPECT_EQ(texts.GetString(62494), "{Sender's Fax}      ");
  std::string text = "kept";
  EXPECT_FALSE(texts.LoadString(text, 4242));
  EXPECT_EQ(text, "kept");
  // The built-in text names Ctrl+S, but a shortcut key comes only from a file's extra data and not
  // from the text.
  EXPECT_EQ(LrcGetShortcutKey(62659, nullptr), 0u);
}

TEST_F(LocalizedStringsTest, AFileWinsForTheIdsItHoldsOnly) {
  Open({{.id = 62578, .text = u"Hochladen fehlgeschlagen"}, {.id = 4242, .text = u"Nur hier"}});
  CLrcText texts;
  EXPECT_EQ(texts.GetString(62578), "Hochladen fehlgeschlagen");
  EXPECT_EQ(texts.GetString(4242), "Nur hier");
  EXPECT_EQ(texts.GetString(resources::kIdsUntitledFile), "Untitled.cpt");
  // An id found neither in the file nor among the built-in texts gives an empty string.
  EXPECT_EQ(texts.GetString(4243), "");
}

TEST_F(LocalizedStringsTest, ShortcutKeysFromTheEntriesExtraData) {
  struct Case {
    const char* name;
    std::string extraTail;  // after the accelerator letter
    UINT key;
    WORD modifiers;
  };
  // The first word holds the modifiers and the second the key. Values 1 to 24 are function keys
  // counted from 0x70, so 5 gives 0x70 + 4 = 0x74; letters become capitals and digits stay.
  // Another key gives 0 but still reports the modifiers, while extra data without a second word
  // leaves them unwritten.
  const Case cases[] = {
      {"function key 5 with Ctrl", ShortcutWords({3, 5}), 0x74, 3},
      {"small letter", ShortcutWords({0, 'u'}), 'U', 0},
      {"capital letter with Shift and Alt", ShortcutWords({kShortcutShift | kShortcutAlt, 'Q'}), 'Q', 12},
      {"digit", ShortcutWords({2, '7'}), '7', 2},
      {"F1", ShortcutWords({1, 1}), 0x70, 1},
      {"F24", ShortcutWords({1, 24}), 0x87, 1},
      {"function key 25", ShortcutWords({1, 25}), 0, 1},
      {"function key 0", ShortcutWords({1, 0}), 0, 1},
      {"punctuation", ShortcutWords({2, '+'}), 0, 2},
      {"no key", ShortcutWords({2, 0}), 0, 2},
      {"only a letter and flags", ShortcutWords({2}), 0, 0xFFFF},
      {"only a letter", "", 0, 0xFFFF},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Open({{.id = 100, .text = u"Item", .letter = u'I', .extraTail = test.extraTail}});
    // Preset to a value no case stores, so an untouched result can be told from modifiers of 0.
    WORD modifiers = 0xFFFF;
    EXPECT_EQ(LrcGetShortcutKey(100, &modifiers), test.key);
    EXPECT_EQ(modifiers, test.modifiers);
    EXPECT_EQ(LrcGetShortcutKey(101, nullptr), 0u);
  }
}

TEST_F(LocalizedStringsTest, EntryDataPointsIntoTheEntry) {
  Open({{.id = 7, .text = u"First", .flags = 0x05, .letter = u'F'},
        {.id = 8, .text = u"Second", .flags = 0x10, .letter = u'S', .extraTail = "abcd"}});
  WORD flags = 0;
  const BYTE* extra = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(LrcGetEntryData(8, &flags, &extra, &size));
  EXPECT_EQ(flags, 0x10);
  ASSERT_EQ(size, 6u);
  // The extra data starts with the accelerator letter as two bytes, followed by the four of the
  // tail, 6 in all. The explicit length is needed because the second byte is zero, where a plain C
  // string would end.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(extra), size), std::string("S\0abcd", 6));
  EXPECT_FALSE(LrcGetEntryData(9, &flags, &extra, &size));
}

TEST_F(LocalizedStringsTest, AnEntryCountPastTheBlockOpensNothing) {
  // The count claims more entries than the block holds: the file is refused, so a lookup never
  // walks beyond the block.
  lrc_testing::StringTable table{.entries = {{.id = 7, .text = u"Only"}}, .entryCount = 3};
  const fs::path path = platform_testing::CurrentRoot() / "long.lrc";
  lrc_testing::WriteBytes(path, lrc_testing::FileBytes({.blocks = {lrc_testing::StringTableBlock(table)}}));
  EXPECT_FALSE(LrcOpenPath(path.u16string()));
  // Entry 7 does stand in the block, yet it is not found, because the file is refused as a whole
  // and not read up to the bad count.
  EXPECT_FALSE(LrcGetEntryData(7, nullptr, nullptr, nullptr));
  EXPECT_EQ(CLrcText().GetString(62578), "Upload fail!");
}

TEST_F(LocalizedStringsTest, VersionTextOfTheFileOrOfNoFile) {
  // The old text shows that the call overwrites it even when no file is open, with "-" in place of
  // a version.
  std::string text = "old";
  EXPECT_TRUE(LrcGetVersionText(text));
  EXPECT_EQ(text, "-");
  Open({{.id = 1, .text = u"One"}}, {2, 0, 1, 3});
  EXPECT_TRUE(LrcGetVersionText(text));
  EXPECT_EQ(text, "2.0.1.3");
  LrcCloseAll();
  EXPECT_TRUE(LrcGetVersionText(text));
  EXPECT_EQ(text, "-");
}

TEST_F(LocalizedStringsTest, PathBesideTheProgram) {
  const fs::path program = platform::ModulePath(nullptr);
  const fs::path folder = program.parent_path();
  // Without a name, the program's own name is used with its extension changed to .lrc. A given
  // name keeps an extension it has and gets .lrc if it has none, and any folder in it is dropped,
  // so "elsewhere/de" becomes de.lrc beside the program.
  EXPECT_EQ(fs::path(MakeLrcPath(nullptr)), folder / (program.stem().string() + ".lrc"));
  EXPECT_EQ(fs::path(MakeLrcPath(nullptr, u"de.txt")), folder / "de.txt");
  EXPECT_EQ(fs::path(MakeLrcPath(nullptr, u"elsewhere/de")), folder / "de.lrc");
}

TEST_F(LocalizedStringsTest, OpenForModuleWithoutItsFileLeavesNoneOpen) {
  // The named file is not beside the program: nothing opens, and the file opened before is closed.
  Open({{.id = 62578, .text = u"From the file"}});
  EXPECT_FALSE(LrcOpenForModule(nullptr, u"leafwright-missing-strings.lrc"));
  EXPECT_EQ(CLrcText().GetString(62578), "Upload fail!");
}

}  // namespace
}  // namespace leafwright
