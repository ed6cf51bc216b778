/*
 * Checks folder lookup and the opening of files and addresses through System. Expected folder
 * paths are built from the platform layer's own answers, and a failed lookup is examined through
 * the exception it throws. The opening tests share a fixture whose scripted runner records each
 * launch request, so they assert on the recorded kind, target and working folder.
 */
#include "System/System.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>

#include <filesystem>
#include <string>

#include "System/SystemError.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

using namespace Watchpost;

// The separator is appended unconditionally, so the folder passed in must not already end with
// one.
std::u16string WithSeparator(const std::filesystem::path& folder) {
  return platform::Utf8ToWide(folder.string() + "/");
}

TEST(System, FoldersComeWithOneTrailingSeparator) {
  EXPECT_EQ(System::GetPersonalDir(), WithSeparator(platform::KnownFolder(platform::Folder::Documents)));
  EXPECT_EQ(System::GetLocalAppDataDir(), WithSeparator(platform::KnownFolder(platform::Folder::LocalAppData)));
  EXPECT_EQ(System::GetTempDir(), WithSeparator(platform::KnownFolder(platform::Folder::Temp)));
  const std::u16string personal = System::GetPersonalDir();
  EXPECT_EQ(personal.substr(0, platform_testing::CurrentRoot().string().size()),
            platform::Utf8ToWide(platform_testing::CurrentRoot().string()));
}

TEST(System, UnknownFolderThrowsTheSystemError) {
  // A recognisable starting value lets the last check prove that a failed lookup leaves the output
  // argument untouched.
  std::u16string path = u"unchanged";
  try {
    System::CSIDLToPath(0x7f, path);
    FAIL();
  } catch (const SystemError& e) {
    EXPECT_EQ(e.code().value(), static_cast<int>(ERROR_INVALID_PARAMETER));
    EXPECT_STREQ(e.what(), "The parameter is incorrect");
    // The lookup yields a null pointer when the exception carries no file, hence the ASSERT before
    // the dereference below.
    const char* const* file = boost::get_error_info<boost::throw_file>(e);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(std::string(*file).find("System.cpp"), std::string::npos) << *file;
  }
  EXPECT_EQ(path, u"unchanged");
}

struct Query {
  std::string text;
  std::string ToString() const { return text; }
};

class OpenTest : public ::testing::Test {
 protected:
  std::vector<platform::LaunchRequest> Opened() { return runner_.Requests(); }
  platform::ScriptedRunner runner_;
  // Members are destroyed in reverse order, so declaring this after runner_ keeps the runner alive
  // for as long as it is installed.
  platform::ScopedRunner scoped_{runner_};
};

TEST_F(OpenTest, ShellExecuteOpenOpensInTheDocumentsFolder) {
  platform::Process process = System::ShellExecuteOpen(u"/tmp/report.pdf");
  EXPECT_TRUE(process);
  const auto opened = Opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, platform::LaunchRequest::Kind::Open);
  EXPECT_EQ(opened[0].target, "/tmp/report.pdf");
  EXPECT_EQ(platform::Utf8ToWide(opened[0].workingFolder.string()), System::GetPersonalDir());
}

TEST_F(OpenTest, FailedOpenIsNoProcess) {
  // An answer of nullopt means the launch failed; ShellExecuteOpen must turn that into an empty
  // Process, while OpenURL must swallow it.
  runner_.SetAnswer([](const platform::LaunchRequest&) { return std::nullopt; });
  EXPECT_FALSE(System::ShellExecuteOpen(u"http://192.0.2.1/"));
  EXPECT_NO_THROW(System::OpenURL(u"http://192.0.2.1/")) << "opening a URL fails silently";
}

TEST_F(OpenTest, QueryIsAppendedOnlyWhenItHasText) {
  // An empty query must leave no dangling "?", so the first target equals the bare address.
  System::OpenURLWithQuery(Query{""}, u"http://192.0.2.1/login.html");
  System::OpenURLWithQuery(Query{"a=1"}, u"http://192.0.2.1/login.html");
  System::OpenURLWithQuery(Query{"user=%E3%81%82&x=1;rm -rf"}, u"http://192.0.2.1/");
  const auto opened = Opened();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].target, "http://192.0.2.1/login.html");
  EXPECT_EQ(opened[1].target, "http://192.0.2.1/login.html?a=1");
  // One argument, never a shell: the text arrives as it is.
  EXPECT_EQ(opened[2].target, "http://192.0.2.1/?user=%E3%81%82&x=1;rm -rf");
  for (const auto& request : opened) EXPECT_EQ(request.kind, platform::LaunchRequest::Kind::Open);
}

}  // namespace
