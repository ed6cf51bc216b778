// The option programs found in the media's option folders.
#include "rollout/option_manager.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Option folders "<root>/Option/<key>/".
class FolderOptions : public OptionMedia {
 public:
  // The returned folder ends in a slash, so a file name can be appended directly, and an empty
  // text means that the media has no such option.
  std::u16string GetOptionFolder(const std::u16string& key) override {
    const fs::path folder = platform_testing::CurrentRoot() / "Option" / platform::WideToUtf8(key);
    return fs::is_directory(folder) ? platform::Utf8ToWide(folder.string() + "/") : std::u16string();
  }
  // Matching ignores case, so "Answerback.MSI" is found by a lower-case pattern. The folder must
  // exist, since the directory iterator throws otherwise, and its order is unspecified, so a test
  // should not place two files that match one pattern.
  std::u16string FindFirstFileName(const std::u16string& folder, const std::u16string& pattern) override {
    const std::string glob = platform::WideToUtf8(pattern);
    for (const auto& entry : fs::directory_iterator(platform::WideToUtf8(folder)))
      if (fnmatch(glob.c_str(), entry.path().filename().c_str(), FNM_CASEFOLD) == 0)
        return platform::Utf8ToWide(entry.path().filename().string());
    return {};
  }
};

// One entry per Open call. It lives in the fixture's log, so it can still be checked after the
// installer that wrote it is gone.
struct Opened {
  bool package;
  std::u16string path;
  bool closed = false;
};

class RecordingInstaller : public OptionInstaller {
 public:
  RecordingInstaller(bool package, std::vector<Opened>& log, HRESULT result)
      : package_(package), log_(log), result_(result) {}
  HRESULT Open(const char16_t* path) override {
    // Logged before the result is returned, so a refused open leaves an entry too.
    log_.push_back({package_, path});
    return result_;
  }
  // Marks the newest entry in the shared log, so an Open must have come first.
  void Close() override { log_.back().closed = true; }
  int Run() override { return 1; }
  bool IsRunning() const override { return false; }

 private:
  bool package_;
  std::vector<Opened>& log_;
  HRESULT result_;
};

class OptionManagerTest : public ::testing::Test {
 protected:
  // Adds to whatever earlier calls in the same test left in the folder, and sets folder_ for
  // comparing full paths.
  void Files(std::initializer_list<const char*> names) {
    const fs::path folder = platform_testing::CurrentRoot() / "Option" / "ANSWERBACK";
    fs::create_directories(folder);
    for (const char* name : names) std::ofstream(folder / name) << "x";
    folder_ = folder.string() + "/";
  }

  FolderOptions media_;
  std::vector<Opened> log_;
  // Read each time the factory makes an installer, so a change takes effect from the next one
  // made.
  HRESULT openResult_ = S_OK;
  std::string folder_;
  // Declared last so that it is destroyed first, while the media, the log and the result that its
  // installers and factory refer to still exist.
  COptionManager manager_{
      media_, [this](bool package) { return std::make_unique<RecordingInstaller>(package, log_, openResult_); }};
};

TEST_F(OptionManagerTest, SetupProgramBeforePackage) {
  Files({"answerback.msi", "setup.exe"});
  manager_.Build();
  ASSERT_EQ(manager_.Options().size(), 1u);
  EXPECT_EQ(manager_.Options()[0].entry->nameId, 40170u);
  // A single entry shows that the package was not even tried once the setup program had opened.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_FALSE(log_[0].package);
  EXPECT_EQ(platform::WideToUtf8(log_[0].path), folder_ + "setup.exe");
}

TEST_F(OptionManagerTest, PackageAloneAndRebuild) {
  Files({"Answerback.MSI", "readme.txt"});
  manager_.Build();
  ASSERT_EQ(manager_.Options().size(), 1u);
  EXPECT_TRUE(log_[0].package);
  manager_.Build();  // the previous installer is closed
  // Close marks the newest entry, so this holds only if the old installer is closed before the
  // rebuild opens its successor. In the other order entry 1 would be marked instead.
  EXPECT_TRUE(log_[0].closed);
  EXPECT_EQ(manager_.Options().size(), 1u);
}

// Covers three ways to end up empty: no folder, a folder without a matching file, and a program
// that is found but whose Open fails.
TEST_F(OptionManagerTest, NothingToOffer) {
  manager_.Build();  // no option folder
  EXPECT_TRUE(manager_.IsEmpty());
  Files({"readme.txt"});
  manager_.Build();
  EXPECT_TRUE(manager_.IsEmpty());
  Files({"setup.exe"});
  openResult_ = E_INVALIDARG;
  manager_.Build();
  EXPECT_TRUE(manager_.IsEmpty());
}

}  // namespace
}  // namespace rollout
