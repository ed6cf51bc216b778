/*
 * Checks the storing of OEM INF files from two sides: SetupCopyOEMInfA, bound by name from the
 * built module, and the platform's store functions called directly. The copy test is one sequence
 * over a shared store, where each step relies on the names taken or freed before it, so its lines
 * cannot be reordered. The removal test puts files in and beside the store and checks which names
 * RemoveStoredInf accepts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/error.h"
#include "platform/inf_store.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

class SetupApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "SETUPAPI.DLL");
    ASSERT_TRUE(module_);
    copy_ = module_.Bind<PFN_SetupCopyOEMInfA>("SetupCopyOEMInfA");
    ASSERT_NE(copy_, nullptr);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = platform_testing::CurrentRoot() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // The call's result, last error and the name it gave back.
  std::tuple<BOOL, DWORD, std::string> Copy(const std::string& path, DWORD style) {
    // Starts empty, so a call that writes no name is seen as an empty string.
    char name[260] = "";
    const BOOL ok = copy_(path.c_str(), nullptr, 1, style, name, sizeof name, nullptr, nullptr);
    // The folder is cut off, since the tests compare only the name the store chose.
    return {ok, platform::GetLastError(), fs::path(name).filename().string()};
  }
  platform::Library module_;
  PFN_SetupCopyOEMInfA copy_ = nullptr;
};

TEST_F(SetupApiTest, StoresOnceAndAnswersTheStoredName) {
  const std::string first = Write("a.inf", "[Version]\r\n"), second = Write("b.inf", "[Version]\r\n;b\r\n");
  // With these flags nothing new is stored: an unknown file gives ERROR_FILE_NOT_FOUND, and a
  // stored one gives ERROR_FILE_EXISTS with its name.
  constexpr DWORD kLookup = platform::SP_COPY_REPLACEONLY | platform::SP_COPY_NOOVERWRITE;
  EXPECT_EQ(Copy(first, kLookup), std::make_tuple(FALSE, ERROR_FILE_NOT_FOUND, std::string()));  // nothing copied
  EXPECT_FALSE(fs::exists(platform::InfStoreFolder() / "oem0.inf"));
  EXPECT_EQ(Copy(first, 0), std::make_tuple(TRUE, DWORD{0}, std::string("oem0.inf")));
  // Another file name with the same bytes as a.inf gets the existing entry, so content decides and
  // not the name.
  EXPECT_EQ(Copy(Write("c.inf", "[Version]\r\n"), 0), std::make_tuple(TRUE, DWORD{0}, std::string("oem0.inf")));
  EXPECT_EQ(Copy(second, 0), std::make_tuple(TRUE, DWORD{0}, std::string("oem1.inf")));
  EXPECT_EQ(Copy(second, kLookup), std::make_tuple(FALSE, ERROR_FILE_EXISTS, std::string("oem1.inf")));
  // The name matches in another case, and removing it frees number 0, which the next new INF
  // takes.
  EXPECT_EQ(platform::RemoveStoredInf("OEM0.INF"), 0u);
  EXPECT_EQ(Copy(Write("d.inf", "[Strings]\r\n"), 0), std::make_tuple(TRUE, DWORD{0}, std::string("oem0.inf")));

  // Four bytes cannot hold even the file name with its NUL.
  char tiny[4] = "";
  EXPECT_FALSE(copy_(second.c_str(), nullptr, 1, 0, tiny, sizeof tiny, nullptr, nullptr));
  EXPECT_EQ(platform::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(copy_(nullptr, nullptr, 1, 0, nullptr, 0, nullptr, nullptr));
  // The folder does not exist, so Write creates nothing and the path names no file.
  EXPECT_EQ(Copy(Write("missing/x.inf", ""), 0), std::make_tuple(FALSE, ERROR_FILE_NOT_FOUND, std::string()));
}

TEST(InfStoreTest, RemovesOnlyPlainStoredNames) {
  fs::create_directories(platform::InfStoreFolder());
  std::ofstream(platform::InfStoreFolder() / "oem3.inf") << "x";
  // Lies outside the store as the target of "../keep.inf", and must still exist at the end.
  std::ofstream(platform_testing::CurrentRoot() / "Windows" / "keep.inf") << "x";
  const struct {
    const char* name;
    DWORD error;
  } cases[] = {
      {"../keep.inf", ERROR_INVALID_NAME},
      {"oem3.inf/..", ERROR_INVALID_NAME},
      {"oemx.inf", ERROR_INVALID_NAME},
      {"oem.inf", ERROR_INVALID_NAME},
      {"-d", ERROR_INVALID_NAME},
      {"oem4.inf", ERROR_FILE_NOT_FOUND},
      {"oem3.inf", 0},
  };
  // The valid "oem3.inf" comes last, so the file is still there while the malformed names are
  // tried.
  for (const auto& c : cases) EXPECT_EQ(platform::RemoveStoredInf(c.name), c.error) << c.name;
  EXPECT_TRUE(fs::exists(platform_testing::CurrentRoot() / "Windows" / "keep.inf"));
}

}  // namespace
