// The shared path and file-name functions, and the language resource library.
#include "rollout/path_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lrc/lrc_reader.h"
#include "lrc_testing/lrc_writer.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "rollout/resource_library.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Checks path splitting, character rules, file queries and the loading of a language library. The
// first two tests mostly work on plain strings, and the others use files made in the test's root
// folder. In the last one, ResourceLibrary loads a module and opens the .lrc file beside it, and
// the texts are then read through the static CLrcReader::LoadString, so what that returns depends
// on the library currently loaded.
TEST(PathNamesTest, PartsOfAPath) {
  // At 256 characters the name is too long for a single part, and only the overlong part is lost:
  // as a file name it empties the base but keeps the folder "/x/", and as a folder it empties the
  // folder but keeps the base "f".
  const std::u16string longName(256, u'n');
  const struct {
    std::u16string path, folder, base, innermost;
  } cases[] = {
      {u"/media/Utility/tavxwire.so", u"/media/Utility/", u"tavxwire", u"Utility"},
      {u"/setting.ini", u"/", u"setting", u""},
      {u"/a/b.tar.gz", u"/a/", u"b.tar", u""},
      {u"name", u"", u"name", u""},
      {u"", u"", u"", u""},
      {u"/x/" + longName, u"/x/", u"", u""},
      {u"/" + longName + u"/f", u"", u"f", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.path));
    EXPECT_EQ(GetDriveAndFolder(c.path), c.folder);
    EXPECT_EQ(GetFileBaseName(c.path), c.base);
    EXPECT_EQ(GetInnermostFolderName(c.path), c.innermost);
    // None of these paths has a drive letter, so the drive is empty in every row.
    EXPECT_EQ(GetDriveOfPath(c.path), u"");
  }
  // Despite the name, forward slashes are trimmed, at both ends, while the inner one stays.
  EXPECT_EQ(TrimOuterBackslashes(u"/a/b/"), u"a/b");
  EXPECT_EQ(TrimOuterBackslashes(u"//"), u"");
}

TEST(PathNamesTest, InvalidCharacters) {
  EXPECT_TRUE(HasInvalidFileNameChar(u"a:b"));
  EXPECT_TRUE(HasInvalidFileNameChar(u"a\\b"));
  EXPECT_TRUE(HasInvalidFileNameChar(u"a/b"));
  EXPECT_FALSE(HasInvalidFileNameChar(u"Tervane MF.txt"));
  EXPECT_FALSE(HasInvalidPathChar(u"/Program Files/Tervane/Utility"));
  // A slash is allowed here, unlike in a file name, but backslash and colon are not, so a path
  // with a drive letter is refused.
  for (const char16_t* path : {u"/a\\b", u"/a:b", u"C:/Program Files", u"/a*", u"/a?", u"/a\"b", u"/<a>", u"/a|b"})
    EXPECT_TRUE(HasInvalidPathChar(path)) << platform::WideToUtf8(path);
}

TEST(PathNamesTest, FilesAndFolders) {
  const fs::path file = platform_testing::CurrentRoot() / "f.txt";
  std::ofstream(file) << "x";
  bool writable = false;
  EXPECT_TRUE(FileExists(platform::Utf8ToWide(file.string()), &writable));
  EXPECT_TRUE(writable);
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_TRUE(FileExists(platform::Utf8ToWide(file.string()), &writable));
  // Root may write to a file whatever its permission bits say, so the expected answer depends on
  // the user running the test.
  EXPECT_EQ(writable, ::geteuid() == 0);
  EXPECT_FALSE(FileExists(platform::Utf8ToWide((file.parent_path() / "none").string())));
  EXPECT_FALSE(FileExists(u""));
  // Ties the test to the name of the executable it is built into; renaming that program breaks
  // this line.
  EXPECT_EQ(GetFileBaseName(GetModuleFilePath()), u"rollout_core_tests");
  const std::u16string startup = GetShellFolderPath(0x0007);  // CSIDL_STARTUP
  EXPECT_FALSE(startup.empty());
  EXPECT_TRUE(fs::is_directory(platform::WideToUtf8(startup)));
  EXPECT_EQ(GetShellFolderPath(0x7777), u"");
}

// A language's library with its .lrc beside it, copied to a media folder.
std::u16string LanguageLibrary(const char* language) {
  // One folder per language. The copy below does not overwrite, so a second call for the same
  // language in one test would throw.
  const fs::path folder = platform_testing::CurrentRoot() / language;
  fs::create_directories(folder);
  fs::copy_file(platform_testing::BinaryFolder() / "rollout_language_library.so", folder / "tavres.so");
  lrc_testing::WriteBytes(folder / "tavres.lrc", lrc_testing::SimpleFile({{.id = 40110, .text = u"Guet"}}));
  return platform::Utf8ToWide((folder / "tavres.so").string());
}

TEST(ResourceLibraryTest, LanguageTextsComeAndGoWithTheLibrary) {
  const std::u16string french = LanguageLibrary("FRA");
  {
    // Lives in an inner block so that its destruction can be observed: LoadString is static and
    // can still be called afterwards.
    ResourceLibrary library;
    library.Load(french);
    ASSERT_NE(library.Module(), nullptr);
    EXPECT_EQ(library.Path(), french);
    EXPECT_TRUE(library.OpenLrc());
    EXPECT_EQ(CLrcReader::LoadString(40098), u"Pilote GDI");  // the library's string table
    EXPECT_EQ(CLrcReader::LoadString(40110), u"Guet");        // its .lrc file

    const HMODULE loaded = library.Module();
    std::u16string upper = french;
    // Changes ASCII letters only, 'a' (97) becoming 'A' (65). Where file names are case-sensitive
    // the new path names no file, so an actual reload would lose the module.
    for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    library.Load(upper);  // the same library, named in other case: kept
    EXPECT_EQ(library.Module(), loaded);
    EXPECT_EQ(CLrcReader::LoadString(40110), u"Guet");

    // A language without a library: neither the library's texts nor its .lrc file's stay.
    library.Load(u"");
    EXPECT_EQ(library.Module(), nullptr);
    EXPECT_EQ(library.Path(), u"");
    EXPECT_FALSE(library.OpenLrc());
    EXPECT_EQ(CLrcReader::LoadString(40098), u"");
    EXPECT_EQ(CLrcReader::LoadString(40110), u"");

    library.Load(platform::Utf8ToWide((platform_testing::CurrentRoot() / "none.so").string()));
    EXPECT_EQ(library.Module(), nullptr);
    // A failed load does not spoil the object. The text checked next comes without another OpenLrc
    // call.
    library.Load(french);
    EXPECT_EQ(CLrcReader::LoadString(40108), u"Utilitaires");
  }
  EXPECT_EQ(CLrcReader::LoadString(40108), u"");  // released with the object
}

}  // namespace
}  // namespace rollout
