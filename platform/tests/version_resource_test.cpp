// The version resource of a module, read as Windows programs read theirs.
#include "platform/version_resource.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

// Defined ahead of g_version, which is built from it: objects in one file are initialized from top
// to bottom. Comments is empty on purpose, to be told apart from a string that is not there.
const platform::VersionString kStrings[] = {
    {u"FileVersion", u"1.2.0.3"},
    {u"LegalCopyright", u"Copyright (C) 2011"},
    {u"Comments", u""},
};
// The record of this test program itself, which ProgramBlock reads back through the Windows calls.
// The last parts of the file and product versions differ, 3 against 0, so the two are not the same
// value.
const platform::ModuleVersionResource g_version({.language = 0x0409,
                                                 .codePage = 1200,
                                                 .fileVersion = {1, 2, 0, 3},
                                                 .productVersion = {1, 2, 0, 0},
                                                 .strings = kStrings});

std::vector<BYTE> ProgramBlock() {
  const std::u16string program = platform::Utf8ToWide(platform::ModulePath(nullptr).string());
  // A value other than 0, so that the check below shows the call wrote the handle.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  EXPECT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
  return block;
}

// Returns the marker (none) for a failed lookup, because an empty result is a valid answer for an
// empty string. length is written only on success. The value is read up to its NUL, so path must
// name a string and not a binary value such as the translation.
std::u16string Query(const std::vector<BYTE>& block, const char16_t* path, UINT* length = nullptr) {
  void* value = nullptr;
  UINT units = 0;
  if (!VerQueryValueW(block.data(), path, &value, &units)) return u"(none)";
  if (length != nullptr) *length = units;
  return static_cast<const char16_t*>(value);
}

TEST(VersionResourceTest, TheProgramReadsItsOwnBlock) {
  const std::vector<BYTE> block = ProgramBlock();
  ASSERT_FALSE(block.empty());

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000003u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // Two words, the language and then the code page. In hex they are 0409 and 04B0, the digits that
  // the string paths below use.
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904B0\\FileVersion", &length), u"1.2.0.3");
  EXPECT_EQ(length, 8u);  // with the NUL
  // Both the digits and the name match without regard to case.
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904b0\\legalcopyright"), u"Copyright (C) 2011");
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904b0\\Comments"), u"");
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904b0\\ProductName"), u"(none)");
  // Another language finds nothing, with no fallback to the one table there is; a path that ends
  // at the table has no value either.
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\041104b0\\FileVersion"), u"(none)");
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904b0"), u"(none)");
}

TEST(VersionResourceTest, OtherFilesHaveNone) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetFileVersionInfoSizeW(u"/nonexistent/Pagemill", nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  const std::u16string program = platform::Utf8ToWide(platform::ModulePath(nullptr).string());
  // The program does have a record, so the refusal is about these 8 bytes and must give a
  // different error from the missing file above.
  std::vector<BYTE> small(8);
  EXPECT_FALSE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(small.size()), small.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(VersionResourceTest, AProgramsFileCarriesItsRecordReadWithoutRunningIt) {
  const std::u16string helper =
      platform::Utf8ToWide((platform_testing::BinaryFolder() / "platform_exit_code_helper").string());
  const DWORD size = GetFileVersionInfoSizeW(helper.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(helper.c_str(), 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  // The helper's language differs from this program's 0x0409, so a block taken from the running
  // program by mistake would show here.
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0411);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x04B0);
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\041104b0\\FileVersion"), u"8.0.6001.18702");
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\041104B0\\FileDescription"), u"Exit code helper");
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileVersionMS, 0x00080000u);
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileVersionLS, (6001u << 16) | 18702u);

  // A program without a record, and files that are no program, have none.
  for (const std::string name : {"platform_echo_helper", "no_such_file"}) {
    const std::u16string other = platform::Utf8ToWide((platform_testing::BinaryFolder() / name).string());
    EXPECT_EQ(GetFileVersionInfoSizeW(other.c_str(), nullptr), 0u) << name;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND) << name;
  }
}

TEST(VersionResourceTest, DamagedFilesAndRecordsGiveNoBlock) {
  std::string file;
  ASSERT_FALSE(platform::ReadWholeFile(platform_testing::BinaryFolder() / "platform_exit_code_helper", file));
  // The undamaged bytes must give a block first; otherwise the empty results below would prove
  // nothing about the damage.
  ASSERT_FALSE(platform::VersionBlockFromFile(file).empty());
  const std::size_t record = file.find("SVR1\n");
  ASSERT_NE(record, std::string::npos);
  // Overwrites bytes in a copy and keeps the length, so all other offsets in the file stay true
  // and only the named part is damaged.
  const auto changed = [&](std::size_t at, std::string_view bytes) {
    std::string copy = file;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  // In a 64-bit ELF header, 0x28 is the offset of the section table and 0x3E the index of the
  // section that holds the names. The searches for Translation= start at the record, so an earlier
  // match elsewhere in the file is not hit. That key is 12 characters long, so adding 12 lands on
  // its value, where G is no hex digit.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut before its sections", file.substr(0, file.size() / 2)},
      {"no ELF", changed(1, "XLF")},
      {"section table far out", changed(0x28, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8))},
      {"names index out of range", changed(0x3E, std::string("\xFF\xFF", 2))},
      {"another record kind", changed(record, "SVR2")},
      {"no translation", changed(file.find("Translation=", record), "Translatiom=")},
      {"a bad translation", changed(file.find("Translation=", record) + 12, "04110G")},
  };
  for (const auto& c : cases) EXPECT_TRUE(platform::VersionBlockFromFile(c.bytes).empty()) << c.what;
}

}  // namespace
