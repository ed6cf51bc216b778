// The wide INF calls of the SETUPAPI module, loaded by name, on INF files written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/setupapi.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// Binds the exports by name from the built module, so the tests go through the same entry points
// as a program that loads the library, and gives them a folder for their INF files.
class SetupInfCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "SETUPAPI.DLL");
    // A failed ASSERT in SetUp keeps the test body from running, so no test calls a null pointer.
    ASSERT_TRUE(module_);
    ASSERT_TRUE(module_.Bind("SetupGetInfFileListW", list_));
    ASSERT_TRUE(module_.Bind("SetupOpenInfFileW", open_));
    ASSERT_TRUE(module_.Bind("SetupCloseInfFile", close_));
    ASSERT_TRUE(module_.Bind("SetupFindFirstLineW", first_));
    ASSERT_TRUE(module_.Bind("SetupFindNextLine", next_));
    ASSERT_TRUE(module_.Bind("SetupGetLineTextW", text_));
    ASSERT_TRUE(module_.Bind("SetupGetStringFieldW", field_));
    folder_ = platform_testing::CurrentRoot() / "infs";
    // An ofstream creates no folders, so "sub" must exist before a test writes "sub/deeper.inf".
    fs::create_directories(folder_ / "sub");
  }
  std::u16string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the "\r\n" ends as written. The temporary stream closes at the end of the
    // statement, so the file is complete before its path is used.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return platform::Utf8ToWide((folder_ / name).string());
  }
  std::u16string Wide(const fs::path& path) const { return platform::Utf8ToWide(path.string()); }
  std::u16string Field(const INFCONTEXT& context, DWORD index) {
    char16_t buffer[64] = u"";
    DWORD required = 0;
    // The marker text lets a refused field be compared like any other value.
    if (!field_(&context, index, buffer, 64, &required)) return u"<fail>";
    EXPECT_EQ(required, std::u16string(buffer).size() + 1);
    return buffer;
  }

  // Holds the library loaded; the pointers below lead into it and are of use only as long as it
  // is.
  platform::Library module_;
  PFN_SetupGetInfFileListW list_ = nullptr;
  PFN_SetupOpenInfFileW open_ = nullptr;
  PFN_SetupCloseInfFile close_ = nullptr;
  PFN_SetupFindFirstLineW first_ = nullptr;
  PFN_SetupFindNextLine next_ = nullptr;
  PFN_SetupGetLineTextW text_ = nullptr;
  PFN_SetupGetStringFieldW field_ = nullptr;
  fs::path folder_;
};

// The key %Maker% is to be replaced from [Strings], the quoted keys contain a space, and the first
// model line has two fields while the second has one.
const std::string kPrinterInf =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n\r\n"
    "[Manufacturer]\r\n%Maker%=Models\r\n\r\n"
    "[Models]\r\n\"Model A\" = A.install, ID_A\r\n\"Model B\" = B.install\r\n\r\n"
    "[Strings]\r\nMaker=\"Tervane\"\r\n";

// Each file tests one filter: the extension in either case, the style, a wrong extension with
// valid content, and a subfolder that must not be searched.
TEST_F(SetupInfCallsTest, ListsWindows4StyleInfsOfTheFolderOnly) {
  Write("printer.inf", kPrinterInf);
  Write("scanner.INF", "[Version]\r\nSignature=$Chicago$\r\nClass=Image\r\n");
  Write("old.inf", "[Version]\r\nClass=Printer\r\n");
  Write("readme.txt", kPrinterInf);
  Write("sub/deeper.inf", kPrinterInf);

  DWORD required = 0;
  // The size query gives 25: two names of 11 characters with a NUL each, and the NUL that ends the
  // list.
  ASSERT_TRUE(list_(Wide(folder_).c_str(), INF_STYLE_WIN4, nullptr, 0, &required));
  std::vector<char16_t> buffer(required);
  // One character less than needed must already fail.
  ASSERT_FALSE(list_(Wide(folder_).c_str(), INF_STYLE_WIN4, buffer.data(), required - 1, nullptr));
  EXPECT_EQ(platform::GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(list_(Wide(folder_).c_str(), INF_STYLE_WIN4, buffer.data(), required, nullptr));
  std::vector<std::u16string> names;
  // Steps over each name and its NUL, and stops at the empty text that ends the list.
  for (const char16_t* name = buffer.data(); *name; name += std::u16string(name).size() + 1) names.emplace_back(name);
  // A directory is read in no set order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"printer.inf", u"scanner.INF"}));

  // Starts with a letter so that the zero expected in empty[0] below has to be written by a call.
  char16_t empty[4] = u"x";
  ASSERT_TRUE(list_(Wide(folder_ / "sub" / "none").c_str(), INF_STYLE_WIN4, empty, 4, nullptr) == FALSE);
  EXPECT_EQ(platform::GetLastError(), ERROR_DIRECTORY);
  fs::create_directories(folder_ / "empty");
  ASSERT_TRUE(list_(Wide(folder_ / "empty").c_str(), INF_STYLE_WIN4, empty, 4, &required));
  EXPECT_EQ(required, 2u);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(empty[1], 0);
}

TEST_F(SetupInfCallsTest, OpensOnlyForItsClassAndReadsLinesAndFields) {
  const std::u16string path = Write("printer.inf", kPrinterInf);
  // A wrong class, the right class in another case, and no class, which skips the check.
  const struct {
    const char16_t* infClass;
    DWORD error;
  } opens[] = {{u"Image", ERROR_CLASS_MISMATCH}, {u"printer", 0}, {nullptr, 0}};
  for (const auto& c : opens) {
    HINF inf = open_(path.c_str(), c.infClass, INF_STYLE_WIN4, nullptr);
    EXPECT_EQ(inf == INVALID_INF_HANDLE, c.error != 0);
    EXPECT_EQ(platform::GetLastError(), c.error);
    // In the first row this closes INVALID_INF_HANDLE, which must be harmless.
    close_(inf);
  }
  EXPECT_EQ(open_(Write("old.inf", "[Version]\r\nClass=Printer\r\n").c_str(), nullptr, INF_STYLE_WIN4, nullptr),
            INVALID_INF_HANDLE);
  EXPECT_EQ(platform::GetLastError(), ERROR_WRONG_INF_STYLE);
  EXPECT_EQ(open_(Wide(folder_ / "missing.inf").c_str(), nullptr, INF_STYLE_WIN4, nullptr), INVALID_INF_HANDLE);
  EXPECT_EQ(platform::GetLastError(), ERROR_FILE_NOT_FOUND);

  HINF inf = open_(path.c_str(), u"Printer", INF_STYLE_WIN4, nullptr);
  ASSERT_NE(inf, INVALID_INF_HANDLE);
  INFCONTEXT context{};
  ASSERT_TRUE(first_(inf, u"Manufacturer", nullptr, &context));
  // Field 0 is the key, here after its %Maker% has been replaced.
  EXPECT_EQ(Field(context, 0), u"Tervane");
  EXPECT_EQ(Field(context, 1), u"Models");
  ASSERT_TRUE(first_(inf, u"models", nullptr, &context));
  EXPECT_EQ(Field(context, 0), u"Model A");
  EXPECT_EQ(Field(context, 2), u"ID_A");
  // The line has two fields, so index 3 is the first one out of range.
  EXPECT_EQ(Field(context, 3), u"<fail>");
  char16_t text[64] = u"";
  // The context alone picks the line; the null handle, section and key are not used.
  ASSERT_TRUE(text_(&context, nullptr, nullptr, nullptr, text, 64, nullptr));
  EXPECT_EQ(std::u16string(text), u"A.install,ID_A");
  // Input and output are the same context, which moves forward in place.
  ASSERT_TRUE(next_(&context, &context));
  EXPECT_EQ(Field(context, 0), u"Model B");
  EXPECT_FALSE(next_(&context, &context));
  EXPECT_EQ(platform::GetLastError(), ERROR_LINE_NOT_FOUND);
  // Without a context the handle, section and key are searched, and the key matches in another
  // case.
  ASSERT_TRUE(text_(nullptr, inf, u"Version", u"CLASS", text, 64, nullptr));
  EXPECT_EQ(std::u16string(text), u"Printer");
  EXPECT_FALSE(first_(inf, u"Version", u"Provider", &context));
  EXPECT_EQ(platform::GetLastError(), ERROR_LINE_NOT_FOUND);
  EXPECT_FALSE(first_(inf, u"NoSection", nullptr, &context));
  close_(inf);
}

}  // namespace
