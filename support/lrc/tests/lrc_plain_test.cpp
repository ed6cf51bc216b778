/*
 * Exercises the handle-based reader through its wide and ANSI forms: opening, lookups, version
 * texts and its allocation functions. A test writes a file, opens it, reads texts and closes the
 * handle. Returned texts belong to the caller, so TakeW() and TakeA() copy them and give them
 * back. Unlike the reader in lrc_file.h, this one counts a lookup in a file without a string table
 * as a miss. Misses stay with the open handle and appear as " !" in its version.
 */
#include "lrc_plain/lrc_plain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lrc/lrc_file.h"
#include "lrc/lrc_reader.h"
#include "lrc_testing/lrc_writer.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform_testing/ansi_code_page.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

using lrc_plain::LrcFile;

// A second file of the same name in one test replaces the first, so a test that needs both passes
// a name.
std::string WriteFile(const std::string& bytes, const std::string& name = "strings.lrc") {
  const fs::path path = platform_testing::CurrentRoot() / name;
  lrc_testing::WriteBytes(path, bytes);
  return path.string();
}

std::u16string TakeW(LPWSTR text) {
  std::u16string copy = text ? std::u16string(text) : u"<null>";
  // Passes no handle and possibly no text, so the free function has to accept null for both.
  lrc_plain::LrcFreeString(nullptr, text);
  return copy;
}

std::string TakeA(LPSTR text) {
  std::string copy = text ? std::string(text) : "<null>";
  lrc_plain::LrcFreeString(nullptr, text);
  return copy;
}

TEST(LrcPlain, AFileWithoutStringTableCountsEveryLookupAsAMiss) {
  // Header only: no blocks, hence no string table.
  LrcFile* file = lrc_plain::LrcOpenW(platform::Utf8ToWide(WriteFile(lrc_testing::FileBytes({}))).c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TakeW(lrc_plain::LrcGetVersionW(file)), u"1.0.0.0");
  EXPECT_EQ(TakeW(lrc_plain::LrcGetStringW(file, 1)), u"<null>");
  EXPECT_EQ(TakeW(lrc_plain::LrcGetVersionW(file)), u"1.0.0.0 !");
  lrc_plain::LrcClose(file);
}

TEST(LrcPlain, CallersCanKeepLookupsFromMarkingMisses) {
  LrcFile* file = lrc_plain::LrcOpenW(
      platform::Utf8ToWide(WriteFile(lrc_testing::SimpleFile({{.id = 1, .text = u"One"}}))).c_str());
  ASSERT_NE(file, nullptr);
  // Sets the bit with |= to keep any option the open has already set.
  file->options |= lrc::kOptionKeepMissingFlag;
  EXPECT_EQ(TakeW(lrc_plain::LrcGetStringW(file, 2)), u"<null>");
  EXPECT_EQ(TakeW(lrc_plain::LrcGetVersionW(file)), u"1.0.0.0");
  lrc_plain::LrcClose(file);
}

// A program may link both readers; each keeps its own rule for a file without texts.
TEST(LrcPlain, LivesBesideTheSupportLibrarysReader) {
  const std::string path = WriteFile(lrc_testing::FileBytes({}));
  ASSERT_TRUE(CLrcReader::Open(platform::Utf8ToWide(path).c_str()));
  LrcFile* file = lrc_plain::LrcOpenA(path.c_str());
  ASSERT_NE(file, nullptr);
  // Only the effect on the miss flag matters here, so the text is dropped. The same lookup through
  // the other reader must mark that reader's file alone.
  CLrcReader::LoadString(1);
  TakeW(lrc_plain::LrcGetStringW(file, 1));
  EXPECT_EQ(CLrcReader::GetVersion(), u"1.0.0.0");
  EXPECT_EQ(TakeA(lrc_plain::LrcGetVersionA(file)), "1.0.0.0 !");
  lrc_plain::LrcClose(file);
  // This reader keeps its open file in static state, which would otherwise carry over into later
  // tests.
  CLrcReader::Close();
}

TEST(LrcPlain, AnsiFormsUseTheProcessCodePage) {
  // The first text has 6 UTF-16 units but needs 18 bytes in UTF-8, so a buffer of two bytes a
  // unit, 12 and the zero, would be too small. Code page 932 needs exactly 12, and 1252 has none
  // of the characters and gives one question mark for each.
  const std::string path = WriteFile(lrc_testing::SimpleFile(
      {{.id = 1, .text = u"\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E"},
       {.id = 2, .text = u"Gr\u00FC\u00DFe", .flags = lrc::kFlagAccelerator | lrc::kFlagColon, .letter = u'g'}},
      {1, 0, 12, 255}));
  struct Case {
    UINT codePage;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      // Three bytes for each UTF-16 unit: more than twice the text's length.
      {CP_UTF8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
       "&Gr\xC3\xBC\xC3\x9F"
       "e:"},
      {1252, "??????",
       "&Gr\xFC\xDF"
       "e:"},
      {932, "\x93\xFA\x96\x7B\x8C\xEA\x93\xFA\x96\x7B\x8C\xEA", "&Gr??e:"},
  };
  for (const Case& c : cases) {
    // Set before the open, because LrcOpenA takes its path in the ANSI code page too. The file is
    // opened anew for each page, so each starts without a recorded miss.
    platform_testing::ScopedAnsiCodePage page(c.codePage);
    LrcFile* file = lrc_plain::LrcOpenA(path.c_str());
    ASSERT_NE(file, nullptr) << c.codePage;
    EXPECT_EQ(TakeA(lrc_plain::LrcGetStringA(file, 1)), c.first) << c.codePage;
    EXPECT_EQ(TakeA(lrc_plain::LrcGetStringA(file, 2)), c.second) << c.codePage;
    // Id 3 is in no entry; this miss puts the mark into the version checked next.
    EXPECT_EQ(TakeA(lrc_plain::LrcGetStringA(file, 3)), "<null>") << c.codePage;
    EXPECT_EQ(TakeA(lrc_plain::LrcGetVersionA(file)), "1.0.12.255 !") << c.codePage;
    lrc_plain::LrcClose(file);
  }
}

TEST(LrcPlain, OpenATakesAnAnsiPath) {
  // No code page is chosen here, so the UTF-8 bytes of the name rely on the process default to
  // lead back to the same file.
  const std::string path = WriteFile(lrc_testing::SimpleFile({{.id = 1, .text = u"One"}}),
                                     "\xC3\x9C"
                                     "bersicht.lrc");
  LrcFile* file = lrc_plain::LrcOpenA(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TakeW(lrc_plain::LrcGetStringW(file, 1)), u"One");
  lrc_plain::LrcClose(file);

  struct Case {
    const char* path;
    DWORD error;
  };
  // The table below keeps pointers into these two strings, so they must outlive the loop.
  const std::string absent = (platform_testing::CurrentRoot() / "absent.lrc").string();
  // Four bytes are shorter than the header, which is reported as an unexpected end of file.
  const std::string bad = WriteFile("VQZK", "bad.lrc");
  const Case cases[] = {
      {nullptr, ERROR_INVALID_PARAMETER}, {absent.c_str(), ERROR_FILE_NOT_FOUND}, {bad.c_str(), ERROR_HANDLE_EOF}};
  for (const Case& c : cases) {
    EXPECT_EQ(lrc_plain::LrcOpenA(c.path), nullptr) << (c.path ? c.path : "null");
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "null");
  }
  EXPECT_EQ(lrc_plain::LrcOpenW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LrcPlain, ANullHandleHasNoTextsAndTheVersionDash) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(lrc_plain::LrcGetStringA(nullptr, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(TakeA(lrc_plain::LrcGetVersionA(nullptr)), "-");
  // Nothing is asserted for these two calls; they pass by returning.
  lrc_plain::LrcClose(nullptr);
  lrc_plain::LrcFreeString(nullptr, nullptr);
}

TEST(LrcPlain, AllocatesZeroFilledAndRefusesZeroBytes) {
  EXPECT_EQ(lrc_plain::LrcAlloc(0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Read as bytes so that each of the 16 can be checked for zero.
  auto* buffer = static_cast<unsigned char*>(lrc_plain::LrcAlloc(16));
  ASSERT_NE(buffer, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], 0);
  lrc_plain::LrcFree(buffer);
}

}  // namespace
