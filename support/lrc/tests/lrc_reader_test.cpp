/*
 * Checks CLrcReader, which looks for a text in its open string file, then in a resource module if
 * one is set, then in the calling module's own string table. Its state is static, so the tests
 * share one reader and the fixture closes the file after each of them. A lookup that misses in the
 * file marks the version text even when a later source supplies the text. The last test loads a
 * library with a reader of its own to show that the two keep separate files and tables.
 */
#include "lrc/lrc_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lrc_test_support.h"
#include "lrc_testing/lrc_writer.h"
#include "lrc_testing/scoped_font_config.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

// Id 5002 is also in the file from FileBytes() with a different text, so the result tells which
// source answered.
const platform::StringTableEntry kStrings[] = {
    {5001, u"Table: only in the table"},
    {5002, u"Table: also in the file"},
};
// Nothing refers to this object by name; the tests reach its texts only through the reader.
const platform::ModuleStringTable g_strings(kStrings);

// Shared by the tests, so one that wants to damage the bytes has to copy them first.
const std::string& FileBytes() {
  static const std::string bytes = lrc_testing::SimpleFile(
      {{.id = 5002, .text = u"File: also in the file"}, {.id = 6000, .text = u"Name", .flags = lrc::kFlagColon}},
      {2, 1, 0, 7});
  return bytes;
}

fs::path WriteFile(const std::string& bytes, const char* name = "strings.lrc") {
  const fs::path path = platform_testing::CurrentRoot() / name;
  lrc_testing::WriteBytes(path, bytes);
  return path;
}

bool Open(const fs::path& path) { return CLrcReader::Open(lrc_test::WidePath(path).c_str()); }

class LrcReaderTest : public ::testing::Test {
 protected:
  // Closes the file only. A test that sets a resource module must unset it itself.
  void TearDown() override { CLrcReader::Close(); }
};

TEST_F(LrcReaderTest, WithoutAFileEveryTextComesFromTheStringTable) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CLrcReader::LoadString(5001), u"Table: only in the table");
  // The text was found in the table, yet the last error still tells of the lookup that had no
  // file.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CLrcReader::LoadString(5002), u"Table: also in the file");

  // A failed LoadStringTo must leave the caller's string alone rather than empty it.
  std::u16string text = u"unchanged";
  EXPECT_FALSE(CLrcReader::LoadStringTo(text, 9999));
  EXPECT_EQ(text, u"unchanged");
  EXPECT_EQ(CLrcReader::GetVersion(), u"-");
}

TEST_F(LrcReaderTest, TheFileWinsAndTheStringTableFillsItsGaps) {
  ASSERT_TRUE(Open(WriteFile(FileBytes())));
  EXPECT_EQ(CLrcReader::LoadString(5002), u"File: also in the file");
  EXPECT_EQ(CLrcReader::LoadString(6000), u"Name:");
  // Read before the first miss; both lookups so far were answered by the file.
  EXPECT_EQ(CLrcReader::GetVersion(), u"2.1.0.7");

  EXPECT_EQ(CLrcReader::LoadString(5001), u"Table: only in the table");
  // An id that no source knows gives an empty text, not an error value.
  EXPECT_EQ(CLrcReader::LoadString(9999), u"");
  std::u16string version;
  EXPECT_TRUE(CLrcReader::GetVersionTo(version));
  EXPECT_EQ(version, u"2.1.0.7 !");
}

TEST_F(LrcReaderTest, ALanguageLibraryComesBeforeTheModulesOwnTable) {
  HMODULE library = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "LrcPlainProber.dll");
  ASSERT_NE(library, nullptr);
  CLrcReader::SetResourceModule(library);
  ASSERT_TRUE(Open(WriteFile(FileBytes())));
  EXPECT_EQ(CLrcReader::LoadString(5002), u"File: also in the file");
  EXPECT_EQ(CLrcReader::LoadString(301), u"Library: not in the file");
  EXPECT_EQ(CLrcReader::LoadString(5001), u"Table: only in the table");
  // One id from each source in turn: file, library and own table.
  EXPECT_TRUE(CLrcReader::HasString(6000));
  EXPECT_TRUE(CLrcReader::HasString(301));
  EXPECT_TRUE(CLrcReader::HasString(5001));
  EXPECT_FALSE(CLrcReader::HasString(9999));

  // Must come before FreeLibrary, or the reader would go on holding the handle of a library that
  // may be gone.
  CLrcReader::SetResourceModule(nullptr);
  EXPECT_FALSE(CLrcReader::HasString(301));
  EXPECT_EQ(CLrcReader::LoadString(5001), u"Table: only in the table");
  FreeLibrary(library);
}

TEST_F(LrcReaderTest, AFileWithoutStringTableCountsNoMiss) {
  // A file with a header only. The lookup below falls through to the table without marking the
  // version.
  ASSERT_TRUE(Open(WriteFile(lrc_testing::FileBytes({}))));
  EXPECT_EQ(CLrcReader::LoadString(5001), u"Table: only in the table");
  EXPECT_EQ(CLrcReader::GetVersion(), u"1.0.0.0");
}

TEST_F(LrcReaderTest, AFailedOpenLeavesNoFileOpen) {
  ASSERT_TRUE(Open(WriteFile(FileBytes())));
  std::string bad = FileBytes();
  // One byte less than the header states for the body, which makes the file invalid.
  bad.pop_back();
  EXPECT_FALSE(Open(WriteFile(bad, "bad.lrc")));
  // The file opened before is gone as well: a failed open does not fall back to it.
  EXPECT_EQ(CLrcReader::LoadString(5002), u"Table: also in the file");
  EXPECT_EQ(CLrcReader::GetVersion(), u"-");

  ASSERT_TRUE(Open(WriteFile(FileBytes())));
  EXPECT_FALSE(Open(platform_testing::CurrentRoot() / "absent.lrc"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CLrcReader::GetVersion(), u"-");
}

TEST_F(LrcReaderTest, AFileWhoseScriptNoFontShowsIsRefused) {
  // Has to live until the open is done, as the fonts come back when it is destroyed.
  const auto noFonts = lrc_testing::ScopedFontConfig::WithoutFonts();
  EXPECT_FALSE(Open(WriteFile(FileBytes())));
  EXPECT_EQ(CLrcReader::LoadString(5002), u"Table: also in the file");
}

TEST_F(LrcReaderTest, TheDefaultPathLiesBesideTheModule) {
  // The expected names contain lrc_tests, so this test depends on the file name of the program it
  // is built into.
  const std::u16string folder = lrc_test::WidePath(platform::CurrentModulePath().parent_path()) + u"/";
  struct Case {
    const char16_t* name;
    std::u16string expected;
  };
  // Only the last part of a given name counts, after either kind of slash. A missing stem is taken
  // from the module and a missing extension becomes .lrc, so "de" gives de.lrc and ".txt" gives
  // lrc_tests.txt.
  const Case cases[] = {
      {nullptr, folder + u"lrc_tests.lrc"},
      {u"", folder + u"lrc_tests.lrc"},
      {u"de.txt", folder + u"de.txt"},
      {u"de", folder + u"de.lrc"},
      {u".txt", folder + u"lrc_tests.txt"},
      {u"../elsewhere/other.dat", folder + u"other.dat"},  // never another folder
      {u"C:\\Apps\\Editor.lrc", folder + u"Editor.lrc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CLrcReader::GetDefaultPath(platform::CurrentModule(), c.name), c.expected)
        << (c.name ? platform::WideToUtf8(c.name) : "null");
}

// A library keeps its own file and falls back to its own string table, beside the program's.
TEST_F(LrcReaderTest, EachModuleHasItsOwnFileAndStringTable) {
  const fs::path folder = platform_testing::CurrentRoot() / "modules";
  fs::create_directories(folder);
  fs::copy_file(platform_testing::BinaryFolder() / "LrcReaderProbe.so", folder / "LrcReaderProbe.so");
  // Has the library's own name and folder, because ProbeOpenOwnFile is given no path.
  WriteFile(FileBytes(), "modules/LrcReaderProbe.lrc");

  HMODULE probe = platform::LoadLibraryFrom(folder, "LrcReaderProbe.dll");
  ASSERT_NE(probe, nullptr);
  // The casts must match the library's exported functions exactly, since nothing checks the
  // signatures.
  auto openOwnFile = reinterpret_cast<BOOL (*)()>(GetProcAddress(probe, "ProbeOpenOwnFile"));
  auto loadString = reinterpret_cast<int (*)(UINT, WCHAR*, int)>(GetProcAddress(probe, "ProbeLoadString"));
  auto close = reinterpret_cast<void (*)()>(GetProcAddress(probe, "ProbeClose"));
  ASSERT_TRUE(openOwnFile && loadString && close);
  auto probeText = [&](UINT id) {
    WCHAR buffer[64];
    // A negative result means no text; the buffer is uninitialised and must not be read then.
    return loadString(id, buffer, 64) < 0 ? std::u16string(u"<none>") : std::u16string(buffer);
  };

  ASSERT_TRUE(openOwnFile());
  EXPECT_EQ(probeText(5002), u"File: also in the file");
  EXPECT_EQ(probeText(7001), u"Probe table: only here");
  EXPECT_EQ(probeText(5001), u"<none>");  // the program's table is not the library's

  // The program's reader has no file open.
  EXPECT_EQ(CLrcReader::LoadString(5002), u"Table: also in the file");
  EXPECT_EQ(CLrcReader::LoadString(7001), u"");

  close();
  // With the file closed, the same id now comes from the library's own table.
  EXPECT_EQ(probeText(5002), u"Probe table: also in the file");
  EXPECT_TRUE(FreeLibrary(probe));
}

}  // namespace
