/*
 * Feeds hand-built string files to LrcOpenW and checks which ones open, which last error a refusal
 * leaves, and what lookups and the version text return afterwards. The writer lets a case override
 * single size, count and mask fields, so a file can be wrong in one chosen place. Opened files
 * mostly sit in a smart pointer that closes them, and Take() frees each returned text. A lookup
 * can change the open file: a miss adds " !" to later version texts, so the order of calls within
 * a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lrc/lrc_file.h"
#include "lrc_test_support.h"
#include "lrc_testing/lrc_writer.h"
#include "lrc_testing/scoped_font_config.h"
#include "platform/error.h"

namespace {

using lrc_test::OpenBytes;
using lrc_test::Take;
using lrc_testing::Entry;
using lrc_testing::File;
using lrc_testing::OtherBlock;
using lrc_testing::StringTable;
using lrc_testing::StringTableBlock;

constexpr DWORD kUntouched = 0xC0FFEE;  // a last error no check sets

const Entry kOne{.id = 1, .text = u"One"};
const Entry kTwo{.id = 2, .text = u"Two"};

// Replaces whatever blocks `file` holds; callers use the second argument only to override header
// fields.
std::string FileWith(std::vector<std::string> blocks, File file = {}) {
  file.blocks = std::move(blocks);
  return lrc_testing::FileBytes(file);
}

std::string ValidTable() { return StringTableBlock({.entries = {kOne, kTwo}}); }

struct BadFile {
  const char* what;
  std::string bytes;
  // kUntouched here means that the refusal must leave the caller's last error as it was.
  DWORD error;
};

// The cases fall into two groups. Faults found in the header or in the body's size and empty mask
// leave the last error alone, while a file too short for its header and faults within the blocks
// give ERROR_HANDLE_EOF.
std::vector<BadFile> BadFiles() {
  // Cases that cut this down rely on it being valid: 151 bytes is one short of the header, and
  // dropping the last byte makes the body shorter than its header says.
  const std::string valid = FileWith({ValidTable()});
  // Its size places the end of the data four bytes after the first entry, so a second entry starts
  // inside the data but its head does not fit.
  const std::string entryOne = lrc_testing::EntryBytes(kOne);
  // Two cases need their numbers. In the overflow case 0xFFFFFFF0 + 0x20 is 0x100000010, which 32
  // bits would cut to 0x10 and so make look small enough. In the odd text size case the entry
  // holds a 2-byte letter, one tail byte and 8 bytes of text with its zero, 11 in all, which the
  // stated 2 + 9 matches; only the oddness of 9 is left to refuse.
  return {
      {"empty file", "", ERROR_HANDLE_EOF},
      {"shorter than the header", valid.substr(0, 151), ERROR_HANDLE_EOF},
      {"wrong magic", FileWith({ValidTable()}, {.magic = "VQZX"}), kUntouched},
      {"header size not 152", FileWith({ValidTable()}, {.headerSize = 151}), kUntouched},
      {"body cut off", valid.substr(0, valid.size() - 1), kUntouched},
      {"body size past the end", FileWith({ValidTable()}, {.bodySize = 0xFFFFFFFF}), kUntouched},
      {"body without mask", FileWith({ValidTable()}, {.blockMask = 0}), kUntouched},
      {"two mask bits, one block", FileWith({ValidTable()}, {.blockMask = 0x3}), ERROR_HANDLE_EOF},
      {"one mask bit, two blocks", FileWith({ValidTable(), OtherBlock(2, "xy")}, {.blockMask = 0x1}), ERROR_HANDLE_EOF},
      {"block type outside the mask", FileWith({ValidTable(), OtherBlock(4, "xy")}, {.blockMask = 0x3}),
       ERROR_HANDLE_EOF},
      {"repeated block type", FileWith({ValidTable(), ValidTable()}, {.blockMask = 0x3}), ERROR_HANDLE_EOF},
      {"a byte of the body left over", FileWith({ValidTable(), std::string(1, '\0')}, {.blockMask = 0x1}),
       ERROR_HANDLE_EOF},
      {"body shorter than a block head", FileWith({std::string(8, '\x01')}, {.blockMask = 0x1}), ERROR_HANDLE_EOF},
      {"block data size 0", FileWith({OtherBlock(2, "", 0), ValidTable()}), ERROR_HANDLE_EOF},
      {"block header size 15", FileWith({StringTableBlock({.entries = {kOne}, .headerSizeField = 15})}),
       ERROR_HANDLE_EOF},
      {"block type with two bits", FileWith({OtherBlock(6, "xy"), ValidTable()}, {.blockMask = 0x7}), ERROR_HANDLE_EOF},
      {"block data size past the end", FileWith({OtherBlock(2, "xy", 0xFFFFFFF0), ValidTable()}), ERROR_HANDLE_EOF},
      {"block sizes that overflow 32 bits",
       FileWith({StringTableBlock({.entries = {kOne}, .headerSizeField = 0xFFFFFFF0, .dataSize = 0x20})}),
       ERROR_HANDLE_EOF},
      {"no string table", FileWith({OtherBlock(2, "xy")}), ERROR_HANDLE_EOF},
      {"string table shorter than its head", FileWith({OtherBlock(1, "1234")}), ERROR_HANDLE_EOF},
      {"string table field not 1", FileWith({StringTableBlock({.entries = {kOne}, .fixed = 2})}), ERROR_HANDLE_EOF},
      {"no entries", FileWith({StringTableBlock({.entries = {kOne}, .entryCount = 0})}), ERROR_HANDLE_EOF},
      {"more entries counted than written", FileWith({StringTableBlock({.entries = {kOne}, .entryCount = 2})}),
       ERROR_HANDLE_EOF},
      {"fewer entries counted than written", FileWith({StringTableBlock({.entries = {kOne, kTwo}, .entryCount = 1})}),
       ERROR_HANDLE_EOF},
      {"entry head past the data",
       FileWith({StringTableBlock(
                     {.entries = {kOne}, .entryCount = 2, .dataSize = static_cast<DWORD>(entryOne.size() + 4)}) +
                 std::string(4, '\0')}),
       ERROR_HANDLE_EOF},
      {"entry sizes past the data",
       FileWith({StringTableBlock({.entries = {Entry{.id = 1, .text = u"One", .textSize = 0xFFFE}}})}),
       ERROR_HANDLE_EOF},
      // In the three below the sizes still add up, so only the rule named fails.
      {"odd text size",
       FileWith({StringTableBlock(
           {.entries = {Entry{.id = 1, .text = u"One", .extraTail = "x", .extraSize = 2, .textSize = 9}}})}),
       ERROR_HANDLE_EOF},
      {"text size 0",
       FileWith({StringTableBlock({.entries = {Entry{.id = 1, .text = u"One", .extraSize = 10, .textSize = 0}}})}),
       ERROR_HANDLE_EOF},
      {"extra size below 2",
       FileWith({StringTableBlock({.entries = {Entry{.id = 1, .text = u"One", .extraSize = 0, .textSize = 10}}})}),
       ERROR_HANDLE_EOF},
  };
}

TEST(LrcOpen, RefusesEveryMalformedFileWithTheDocumentedLastError) {
  for (const BadFile& bad : BadFiles()) {
    // Set again for each case, or an error left by the case before would hide whether this one
    // touched it.
    SetLastError(kUntouched);
    EXPECT_EQ(OpenBytes(bad.bytes), nullptr) << bad.what;
    EXPECT_EQ(GetLastError(), bad.error) << bad.what;
  }
}

TEST(LrcOpen, ReportsTheSystemErrorWhenTheFileCannotBeRead) {
  const std::filesystem::path root = platform_testing::CurrentRoot();
  struct Case {
    std::filesystem::path path;
    DWORD error;
  };
  // A folder exists but cannot be read as a file, so it must give an error different from that of
  // an absent path.
  const Case cases[] = {
      {root / "absent.lrc", ERROR_FILE_NOT_FOUND}, {root, ERROR_ACCESS_DENIED},  // a folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lrc::LrcOpenW(lrc_test::WidePath(c.path).c_str()), nullptr) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_EQ(lrc::LrcOpenW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LrcOpen, DoesNotBlockOnAFifo) {
  const std::filesystem::path fifo = platform_testing::CurrentRoot() / "fifo.lrc";
  // Nobody opens the other end, so a plain blocking open for reading would wait forever. The
  // expected result is the same as for an empty file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(lrc::LrcOpenW(lrc_test::WidePath(fifo).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
}

TEST(LrcOpen, RefusesAStringTableWhoseCharacterSetNoInstalledFontShows) {
  const std::string bytes = FileWith({ValidTable()});
  {
    // The inner scope ends the font override. The same bytes must open afterwards, which shows
    // that only the fonts caused the refusal; this needs a suitable font on the machine running
    // the test.
    const auto noFonts = lrc_testing::ScopedFontConfig::WithoutFonts();
    EXPECT_EQ(OpenBytes(bytes), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
  }
  EXPECT_NE(OpenBytes(bytes), nullptr);
}

TEST(LrcOpen, AHeaderWithoutBodyOpensWithoutStringTable) {
  for (DWORD mask : {0u, 0x5u}) {  // an empty body takes any mask
    auto file = OpenBytes(FileWith({}, {.version = {1, 0, 12, 3}, .blockMask = mask}));
    ASSERT_NE(file, nullptr) << mask;
    EXPECT_EQ(file->stringTable, nullptr);
    // The header alone, with no body after it.
    EXPECT_EQ(file->fileSize, 152u);
    // Asking a file without texts counts as no miss.
    EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 1)), u"<null>");
    EXPECT_EQ(Take(lrc::LrcFormatVersion(file.get())), u"1.0.12.3");
  }
}

TEST(LrcOpen, SkipsBlocksOfOtherTypesAndPaddedBlockHeads) {
  // The longer block head makes the reader find the entries by the size the block states. The
  // table also stands between two blocks of other types, so neither the first nor the last block
  // will do.
  const std::string table = StringTableBlock({.entries = {kOne, kTwo}, .headerSize = 40});
  auto file = OpenBytes(FileWith({OtherBlock(8, "other data"), table, OtherBlock(2, "x")}));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 2)), u"Two");
  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 1)), u"One");
}

TEST(LrcGetString, TheFirstOfTwoEqualIdsWinsAndAMissIsRemembered) {
  // 0xFFFFFFFF is the largest possible id and must work like any other, not as a marker for
  // "none".
  auto file = OpenBytes(lrc_testing::SimpleFile(
      {kOne, {.id = 7, .text = u"first"}, {.id = 7, .text = u"second"}, {.id = 0xFFFFFFFF, .text = u"max"}},
      {1, 0, 12, 3}));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 7)), u"first");
  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 0xFFFFFFFF)), u"max");
  // Hits alone leave the version unmarked; the miss of id 8 below changes that.
  EXPECT_EQ(Take(lrc::LrcFormatVersion(file.get())), u"1.0.12.3");

  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 8)), u"<null>");
  EXPECT_EQ(Take(lrc::LrcFormatVersion(file.get())), u"1.0.12.3 !");
  // The flag stays until the file is opened again.
  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 1)), u"One");
  EXPECT_EQ(Take(lrc::LrcFormatVersion(file.get())), u"1.0.12.3 !");
}

TEST(LrcGetString, KeepsTheMissingFlagClearWhenTheOptionSaysSo) {
  auto file = OpenBytes(lrc_testing::SimpleFile({kOne}));
  ASSERT_NE(file, nullptr);
  file->options = lrc::kOptionKeepMissingFlag;
  EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), 8)), u"<null>");
  // Checks the field itself, as the version text would show it only indirectly.
  EXPECT_EQ(file->missingString, 0u);
}

TEST(LrcGetString, WithoutAFileGivesNullAndInvalidParameter) {
  // Clears the last error so that the value checked below can only come from this lookup.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(lrc::LrcGetStringW(nullptr, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LrcFormatVersion, WritesEachNumberWithoutLeadingZeros) {
  struct Case {
    std::array<BYTE, 4> version;
    bool missed;
    std::u16string expected;
  };
  // The longest text has 15 characters of numbers and dots and 2 for the mark, so 18 with its
  // terminating zero.
  const Case cases[] = {
      {{1, 0, 12, 255}, false, u"1.0.12.255"},
      {{100, 9, 10, 0}, false, u"100.9.10.0"},
      {{255, 255, 255, 255}, true, u"255.255.255.255 !"},  // the longest text
  };
  for (const Case& c : cases) {
    auto file = OpenBytes(lrc_testing::SimpleFile({kOne}, c.version));
    ASSERT_NE(file, nullptr);
    // Id 99 is not in the file; the lookup is made only to set the miss flag.
    if (c.missed) Take(lrc::LrcGetStringW(file.get(), 99));
    EXPECT_EQ(Take(lrc::LrcFormatVersion(file.get())), c.expected);
  }
  // Without a file the result is still an allocated text, not null.
  EXPECT_EQ(Take(lrc::LrcFormatVersion(nullptr)), u"-");
}

TEST(LrcOpen, EveryFuzzSeedIsAValidFile) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LRC_FUZZ_CORPUS)) {
    auto file = lrc::LrcOpenW(lrc_test::WidePath(entry.path()).c_str());
    EXPECT_NE(file, nullptr) << entry.path();
    // A failed open does not stop the loop, so this call can receive null.
    lrc::LrcClose(file);
    ++seeds;
  }
  // Without this check an empty corpus folder would pass with nothing tested.
  EXPECT_GT(seeds, 0);
}

}  // namespace
