/*
 * Reads resources out of two loaded probe libraries and compares them with the source files they
 * were built from. The fixture loads both libraries for each test and frees them afterwards; one
 * plays the main module, the other a language library that replaces part of its resources. Lookups
 * go either to a single module or along a chain searched in order, and failures are told apart by
 * the last error.
 */
#include "platform/module_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"

namespace {

class ModuleResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceProbe.dll");
    language_ = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceLanguageProbe.dll");
    ASSERT_NE(probe_, nullptr);
    ASSERT_NE(language_, nullptr);
  }
  // Runs even when an assertion in SetUp failed, so either handle may still be null. A test that
  // frees a module itself must null the member, or it would be freed a second time here.
  void TearDown() override {
    if (language_) platform::FreeLibrary(language_);
    if (probe_) platform::FreeLibrary(probe_);
  }

  static std::string SourceFile(const char* name) {
    std::string bytes;
    EXPECT_FALSE(platform::ReadWholeFile(std::string(RESOURCE_FILES) + "/" + name, bytes, 1 << 20)) << name;
    return bytes;
  }

  // Goes through find, load and lock, then copies by the reported size, because the data is binary
  // and may contain zero bytes. A failed lookup yields a text that shows up readably in the
  // comparison.
  static std::string Resource(HMODULE module, WORD type, WORD id) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) return "<missing>";
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
  }

  HMODULE probe_ = nullptr;
  HMODULE language_ = nullptr;
};

TEST_F(ModuleResourceTest, HoldsTheBytesOfItsSourceFiles) {
  // A .bmp file starts with a 14-byte file header that the resource does not hold, so the
  // comparison skips it. The PNG and the blob are stored whole, even though the PNG also has type
  // 2.
  const struct {
    WORD type, id;
    const char* file;
    std::size_t fileHeader;  // what the resource compiler leaves out
  } cases[] = {{2, 101, "depth1.bmp", 14},  {2, 102, "depth4.bmp", 14},      {2, 103, "depth8.bmp", 14},
               {2, 104, "depth16.bmp", 14}, {2, 105, "depth16_565.bmp", 14}, {2, 106, "depth24.bmp", 14},
               {2, 107, "depth32.bmp", 14}, {2, 108, "picture.png", 0},      {258, 1, "blob258.bin", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Resource(probe_, c.type, c.id), SourceFile(c.file).substr(c.fileHeader)) << c.file;
  // Id 106 exists in both libraries, which the chain tests below depend on.
  EXPECT_EQ(Resource(language_, 2, 106), SourceFile("language_depth24.bmp").substr(14));
}

// The error depends on how far the lookup gets: type 2 exists but has no id 109, so the name is
// missing; id 101 exists, but not under RT_RCDATA, so the type is missing. A module with no
// resources at all has an error of its own.
TEST_F(ModuleResourceTest, AMissingIdOrTypeSaysWhichIsMissing) {
  const struct {
    HMODULE module;
    LPCWSTR name, type;
    DWORD error;
    const char* what;
  } cases[] = {
      {probe_, MAKEINTRESOURCEW(109), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND, "id"},
      {probe_, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(258), ERROR_RESOURCE_NAME_NOT_FOUND, "id of type 258"},
      {probe_, MAKEINTRESOURCEW(101), RT_RCDATA, ERROR_RESOURCE_TYPE_NOT_FOUND, "type"},
      {probe_, u"IDB_MFP", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND, "name as text"},
      {probe_, MAKEINTRESOURCEW(101), u"BITMAP", ERROR_RESOURCE_TYPE_NOT_FOUND, "type as text"},
      {language_, MAKEINTRESOURCEW(101), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND, "id the library lacks"},
      {platform::CurrentModule(), MAKEINTRESOURCEW(101), RT_BITMAP, ERROR_RESOURCE_DATA_NOT_FOUND,
       "a module without resources"},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that a code left by the previous one cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  SetLastError(0);
  EXPECT_EQ(LoadResource(probe_, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SizeofResource(probe_, nullptr), 0u);
}

TEST_F(ModuleResourceTest, ALanguageLibraryInTheChainWins) {
  const HMODULE chain[] = {language_, probe_};
  EXPECT_EQ(platform::FindResourceModule(chain, MAKEINTRESOURCEW(106), RT_BITMAP), language_);
  EXPECT_EQ(platform::FindResourceModule(chain, MAKEINTRESOURCEW(101), RT_BITMAP), probe_);  // not translated
  const std::span<const BYTE> bytes = platform::ResourceBytes(chain, MAKEINTRESOURCEW(106), RT_BITMAP);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), SourceFile("language_depth24.bmp").substr(14));

  SetLastError(0);
  EXPECT_EQ(platform::FindResourceModule(chain, MAKEINTRESOURCEW(999), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // No module in the chain has the type, so the error names the type; id 999 above fails under a
  // type that does exist, so it names the id.
  EXPECT_TRUE(platform::ResourceBytes(chain, MAKEINTRESOURCEW(1), RT_RCDATA).empty());
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST_F(ModuleResourceTest, AnUnloadedModuleTakesItsResourcesAlong) {
  HMODULE again = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceLanguageProbe.dll");
  // Loading the same file again returns the same handle and adds a reference, so the first
  // FreeLibrary below leaves the module loaded and the second unloads it.
  ASSERT_EQ(again, language_);
  platform::FreeLibrary(again);
  EXPECT_NE(FindResourceW(language_, MAKEINTRESOURCEW(106), RT_BITMAP), nullptr);  // still held once
  platform::FreeLibrary(language_);
  language_ = nullptr;
  // `again` still holds the value of the unloaded handle. The search has to pass over it and find
  // id 106 in the probe instead.
  const HMODULE chain[] = {again, probe_};
  EXPECT_EQ(platform::FindResourceModule(chain, MAKEINTRESOURCEW(106), RT_BITMAP), probe_);
}

}  // namespace
