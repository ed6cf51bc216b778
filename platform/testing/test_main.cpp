/*
 * Runs the linked tests, each with a folder of its own: the listener makes the folder before a
 * test, exports it through the root variable, and drops both afterwards. Since g_root changes with
 * each test, CurrentRoot has a meaning only while a test runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/temporary_root.h"

namespace fs = std::filesystem;

namespace platform_testing {
namespace {

fs::path g_root;

class FreshRootListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    g_root = MakeTemporaryFolder(fs::temp_directory_path(), "suite-test");
    ::setenv(platform::kRootVariable, g_root.c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    std::error_code ec;
    // The folder outlives its test only when the test did not pass and SUITE_KEEP_TEST_ROOT is
    // set; a failed removal ends up in ec and is ignored.
    if (info.result()->Passed() || std::getenv("SUITE_KEEP_TEST_ROOT") == nullptr) fs::remove_all(g_root, ec);
    ::unsetenv(platform::kRootVariable);
  }
};

}  // namespace

fs::path CurrentRoot() { return g_root; }

fs::path BinaryFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

}  // namespace platform_testing

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new platform_testing::FreshRootListener);
  return RUN_ALL_TESTS();
}
