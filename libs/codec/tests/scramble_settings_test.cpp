// The scramble's settings file beside the library: the library is copied into the test's own
// folder, with or without a settings file of the test's making, and loaded from there.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec_output.h"
#include "platform/error.h"
#include "platform_testing/fresh_root.h"
#include "tavcodec/tavcodec.h"

namespace fs = std::filesystem;

namespace {

const char kDefaultSettings[] = "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=0x36\nStringMask=0x5C\n";

class ScrambleSettingsFile : public ::testing::Test {
 protected:
  void TearDown() override {
    for (void* module : modules_) dlclose(module);
  }

  // A fresh copy of the library in a folder of its own, where `Load` finds it.
  void NewCopy() {
    folder_ = platform_testing::CurrentRoot() / ("copy" + std::to_string(modules_.size()));
    fs::create_directories(folder_);
    fs::copy_file(platform_testing::BinaryFolder() / "tavcodec.so", folder_ / "tavcodec.so");
    module_ = nullptr;
  }

  void WriteSettings(const std::string& content) {
    std::ofstream(folder_ / "tavcodec.ini", std::ios::binary | std::ios::trunc) << content;
  }

  // An export of the current copy, loaded at the first call.
  template <class F>
  F Export(const char* name) {
    if (!module_) {
      module_ = dlopen((folder_ / "tavcodec.so").c_str(), RTLD_NOW | RTLD_LOCAL);
      EXPECT_NE(module_, nullptr) << dlerror();
      modules_.push_back(module_);
    }
    return reinterpret_cast<F>(dlsym(module_, name));
  }

  int Scramble(const std::string& password, std::string* text = nullptr) {
    auto encrypt = Export<decltype(&QelPasswordEncryptWithDateA)>("QelPasswordEncryptWithDateA");
    NarrowOutput out;
    const int code =
        encrypt(password.data(), static_cast<DWORD>(password.size()), "20250101", 8, &out.data, &out.length);
    if (text && out.handedOver()) *text = out.text();
    if (code != QELCODEC_SUCCESS) {
      EXPECT_FALSE(out.handedOver());
      EXPECT_EQ(out.length, 0u);
    }
    return code;
  }

  void SetUp() override { NewCopy(); }

  fs::path folder_;
  void* module_ = nullptr;
  std::vector<void*> modules_;
};

}  // namespace

// The copy with the default file scrambles as the library beside the tests does.
TEST_F(ScrambleSettingsFile, DefaultFileGivesTheBuiltLibrarysTexts) {
  WriteSettings(kDefaultSettings);
  std::string copy;
  ASSERT_EQ(Scramble("abc", &copy), QELCODEC_SUCCESS);
  NarrowOutput out;
  ASSERT_EQ(QelPasswordEncryptWithDateA("abc", 3, "20250101", 8, &out.data, &out.length), QELCODEC_SUCCESS);
  EXPECT_EQ(copy, out.text());
}

TEST_F(ScrambleSettingsFile, MissingFileFailsEveryScrambleExport) {
  EXPECT_EQ(Scramble("abc"), QELCODEC_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  WideOutput wide;
  auto decryptW = Export<decltype(&QelPasswordDecryptWithStringW)>("QelPasswordDecryptWithStringW");
  EXPECT_EQ(decryptW(u"00", 2, u"k", 1, &wide.data, &wide.length), QELCODEC_ERROR);
  EXPECT_FALSE(wide.handedOver());
  // What needs no settings still works.
  EXPECT_EQ(Export<decltype(&QelIsValidPasswordA)>("QelIsValidPasswordA")("abc", 3), QELCODEC_SUCCESS);
  NarrowOutput text;
  EXPECT_EQ(Export<decltype(&QelBase64Encode)>("QelBase64Encode")("abc", 3, &text.data, &text.length),
            QELCODEC_SUCCESS);

  // A file that appears later is read at the next call.
  WriteSettings(kDefaultSettings);
  EXPECT_EQ(Scramble("abc"), QELCODEC_SUCCESS);
}

TEST_F(ScrambleSettingsFile, DamagedFileFails) {
  const std::string damaged[] = {
      "",
      "\x7F"
      "ELF\x02\x01\x01\0\0\0binary",
      "[Other]\nWord=Fernway\nDigits=3917\nDateMask=0x36\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernwa\nDigits=3917\nDateMask=0x36\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernwayy\nDigits=3917\nDateMask=0x36\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fern4ay\nDigits=3917\nDateMask=0x36\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernway\nDigits=391\nDateMask=0x36\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernway\nDigits=39a7\nDateMask=0x36\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=0x136\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=256\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=-1\nStringMask=0x5C\n",
      "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=0x36\nStringMask=\n",
      "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=0x36\nStringMask=5C\n",
      "[Scramble]\nWord=Fernway\nDigits=3917\nDateMask=0x36\n",
  };
  for (const std::string& content : damaged) {
    WriteSettings(content);
    EXPECT_EQ(Scramble("abc"), QELCODEC_ERROR) << content;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << content;
  }
}

// Other values give other texts; a mask may be written in decimal.
TEST_F(ScrambleSettingsFile, ValuesComeFromTheFile) {
  WriteSettings("[scramble]\nword = Fernway\nDigits=3917\ndatemask=54\nStringMask=92\n");
  std::string decimal;
  ASSERT_EQ(Scramble("abc", &decimal), QELCODEC_SUCCESS);
  NarrowOutput builtIn;
  ASSERT_EQ(QelPasswordEncryptWithDateA("abc", 3, "20250101", 8, &builtIn.data, &builtIn.length), QELCODEC_SUCCESS);
  EXPECT_EQ(decimal, builtIn.text());

  NewCopy();
  WriteSettings("[Scramble]\nWord=Abcdefg\nDigits=0000\nDateMask=0\nStringMask=0xff\n");
  std::string other;
  ASSERT_EQ(Scramble("abc", &other), QELCODEC_SUCCESS);
  EXPECT_NE(other, builtIn.text());
}
