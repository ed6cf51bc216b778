/*
 * Puts a probe module into a folder of its own, adds a string file, a resource library or both
 * beside it, and checks which of them answers each text id. A test places its files first and then
 * calls Load(), which loads the module and the language resources that go with it. Text() then
 * asks for one id at a time. The expected order is string file, resource library, the module's own
 * table.
 */
#include "lrc_plain/language_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lrc_testing/lrc_writer.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

// A data source module in a folder of the test's own, with the resources the test chooses.
class LanguageResourcesTest : public ::testing::Test {
 protected:
  // copy_file fails when the target exists, so each test needs a root that no earlier test has
  // filled.
  void SetUp() override {
    folder_ = platform_testing::CurrentRoot() / "source";
    fs::create_directories(folder_);
    fs::copy_file(platform_testing::BinaryFolder() / "LrcPlainProbe.so", folder_ / "LrcPlainProbe.so");
  }
  // Also runs after a test that has already freed the resources, so freeing twice has to work.
  // module_ is still null when Load() did not succeed.
  void TearDown() override {
    lrc_plain::FreeLanguageResources();
    if (module_) FreeLibrary(module_);
  }

  void AddResourceLibrary() {
    fs::copy_file(platform_testing::BinaryFolder() / "LrcPlainProber.so", folder_ / "LrcPlainProber.so");
  }
  void AddStringFile(const std::string& bytes) { lrc_testing::WriteBytes(folder_ / "LrcPlainProbe.lrc", bytes); }
  // Id 301 is present but empty, which lets a test tell an empty entry from an absent one.
  static std::string StringFile() {
    return lrc_testing::SimpleFile({{.id = 300, .text = u"File: in every source"}, {.id = 301, .text = u""}},
                                   {1, 2, 3, 4});
  }

  HMODULE Load() {
    module_ = platform::LoadLibraryFrom(folder_, "LrcPlainProbe.dll");
    EXPECT_NE(module_, nullptr);
    lrc_plain::LoadLanguageResources(module_);
    return module_;
  }

  std::string Text(UINT id, int size = 64, bool withModule = true) {
    // The filler shows up as text if a failed lookup leaves the buffer unwritten; a miss has to
    // store an empty string.
    char buffer[64] = "garbage";
    const int length = lrc_plain::LoadLocalizedString(withModule ? module_ : nullptr, id, buffer, size);
    EXPECT_EQ(static_cast<std::size_t>(length), std::string(buffer).size()) << id;
    return buffer;
  }

  fs::path folder_;
  HMODULE module_ = nullptr;
};

TEST_F(LanguageResourcesTest, LooksInTheFileThenTheResourceLibraryThenTheModule) {
  AddResourceLibrary();
  AddStringFile(StringFile());
  Load();
  ASSERT_NE(lrc_plain::LanguageFile(), nullptr);
  ASSERT_NE(lrc_plain::LanguageResourceLibrary(), nullptr);

  EXPECT_EQ(Text(300), "File: in every source");
  EXPECT_EQ(Text(301), "Library: not in the file");  // an empty text in the file falls through
  EXPECT_EQ(Text(302), "Module: only here");
  // The literal is split because the b and e after \x9C would be read as further hex digits.
  EXPECT_EQ(Text(303),
            "Library: \xC3\x9C"
            "bersicht");
  EXPECT_EQ(Text(999), "");
  EXPECT_EQ(Text(302, 64, false), "");  // no module, no string table
  // Five characters of room hold four and the terminating zero.
  EXPECT_EQ(Text(300, 5), "File");

  // The lookups of 302, 303 and 999 missed in the file, hence the mark after the version.
  LPSTR version = lrc_plain::LrcGetVersionA(lrc_plain::LanguageFile());
  EXPECT_STREQ(version, "1.2.3.4 !");
  lrc_plain::LrcFreeString(lrc_plain::LanguageFile(), version);
}

TEST_F(LanguageResourcesTest, EitherResourceMayBeMissing) {
  AddStringFile(StringFile());
  Load();
  EXPECT_EQ(lrc_plain::LanguageResourceLibrary(), nullptr);
  EXPECT_EQ(Text(300), "File: in every source");
  EXPECT_EQ(Text(301), "");
  EXPECT_EQ(Text(302), "Module: only here");

  fs::remove(folder_ / "LrcPlainProbe.lrc");
  AddResourceLibrary();
  // Loads again without freeing first, so the second load itself has to drop the file of the
  // first.
  lrc_plain::LoadLanguageResources(module_);
  EXPECT_EQ(lrc_plain::LanguageFile(), nullptr);
  EXPECT_EQ(Text(300), "Library: in every source");
}

TEST_F(LanguageResourcesTest, AnInvalidFileLeavesTheOtherSources) {
  std::string bytes = StringFile();
  bytes[0] = 'X';
  AddStringFile(bytes);
  Load();
  EXPECT_EQ(lrc_plain::LanguageFile(), nullptr);
  EXPECT_EQ(Text(300), "Module: in every source");
}

TEST_F(LanguageResourcesTest, FreeingForgetsBothResources) {
  AddResourceLibrary();
  AddStringFile(StringFile());
  Load();
  lrc_plain::FreeLanguageResources();
  EXPECT_EQ(lrc_plain::LanguageFile(), nullptr);
  EXPECT_EQ(lrc_plain::LanguageResourceLibrary(), nullptr);
  EXPECT_EQ(Text(300), "Module: in every source");
  EXPECT_EQ(lrc_plain::LoadLocalizedString(module_, 300, nullptr, 10), 0);
}

}  // namespace
