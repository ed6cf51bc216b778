// The program's version texts and the path helpers.
#include "pagemill/version_information.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/version_resource.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

// The tests query a version resource defined here and split paths into folder and file name.
// Results come back as an optional text or as a status with an output string, where 0 is success.
const platform::VersionString kStrings[] = {{u"FileVersion", u"3.1.0.2"}, {u"LegalCopyright", u""}};
const platform::ModuleVersionResource g_version(
    {.language = 0x0411, .codePage = 932, .fileVersion = {3, 1, 0, 2}, .strings = kStrings});

TEST(VersionInformationTest, QueriesTheProgramsOwnResource) {
  const pagemill::CVersionInformation version;
  // The placeholders take the resource's language and code page in hex: 0x0411 and 932, which is
  // 0x03A4, give 041103A4.
  EXPECT_EQ(version.Query("\\StringFileInfo\\%04X%04X\\FileVersion"), u"3.1.0.2");
  EXPECT_EQ(version.Query("\\StringFileInfo\\%04X%04X\\LegalCopyright"), std::nullopt);  // empty
  EXPECT_EQ(version.Query("\\StringFileInfo\\%04X%04X\\ProductName"), std::nullopt);
  EXPECT_EQ(version.Query(std::string(261, 'x')), std::nullopt);
}

TEST(VersionInformationTest, PathParts) {
  const std::u16string folder = u"/nonexistent/Apps/Pellan.Scan";
  std::u16string part;
  EXPECT_EQ(pagemill::GetFolderPart(folder + u"/Pagemill", part), 0);
  EXPECT_EQ(part, folder);
  EXPECT_EQ(pagemill::GetFileNamePart(folder + u"/Pagemill", part), 0);
  EXPECT_EQ(part, u"Pagemill");
  EXPECT_EQ(pagemill::GetFolderPart(u"Pagemill", part), E_FAIL);
  EXPECT_EQ(pagemill::GetFileNamePart(u"Pagemill", part), E_FAIL);
  const std::u16string root = platform::Utf8ToWide(platform_testing::CurrentRoot().string());
  // An existing folder is not split at its last slash: it is all folder part, and its file name is
  // empty.
  EXPECT_EQ(pagemill::GetFolderPart(root, part), 0);  // a folder stays
  EXPECT_EQ(part, root);
  EXPECT_EQ(pagemill::GetFileNamePart(root, part), 0);
  EXPECT_EQ(part, u"");
  // A null module means the running program, so the ending follows the test binary's name.
  EXPECT_EQ(pagemill::GetModulePath(nullptr, part), 0);
  EXPECT_TRUE(part.ends_with(u"/pagemill_tests"));
}

}  // namespace
