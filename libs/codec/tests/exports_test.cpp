// The library as callers bind it: by name through the loader, every export of the ordinal table,
// and the output convention they all share.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "codec_output.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "tavcodec/tavcodec.h"

TEST(CodecExports, OrdinalTableIsTheAssignedOne) {
  const std::vector<unsigned> assigned = {1,  2,  3,  4,  5,  6,  7,  8,  15, 16, 20, 21,
                                          22, 23, 24, 25, 40, 42, 44, 45, 60, 61, 100};
  std::vector<unsigned> ordinals;
  std::set<std::string> names;
  for (const auto& row : kQelCodecOrdinals) {
    ordinals.push_back(row.ordinal);
    names.insert(row.name);
  }
  EXPECT_EQ(ordinals, assigned);
  EXPECT_EQ(names.size(), assigned.size());
  static_assert(QelCodecExportName(45) == std::string_view("QelXMLDecode"));
  static_assert(QelCodecExportName(100) == std::string_view("QelCodecFree"));
  for (unsigned unassigned : {0u, 9u, 14u, 17u, 19u, 26u, 39u, 41u, 43u, 46u, 59u, 62u, 99u, 101u})
    EXPECT_EQ(QelCodecExportName(unassigned), nullptr) << unassigned;
}

TEST(CodecExports, EveryExportResolvesByNameInTheLoadedModule) {
  HMODULE module = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "tavcodec.dll");
  ASSERT_NE(module, nullptr);
  for (const auto& row : kQelCodecOrdinals) EXPECT_NE(GetProcAddress(module, row.name), nullptr) << row.name;
  // The module a caller loads by name is the one this test is linked with.
  EXPECT_EQ(GetProcAddress(module, "QelCodecFree"), reinterpret_cast<void*>(&QelCodecFree));
  EXPECT_EQ(GetProcAddress(module, "RunGuarded"), nullptr);
  FreeLibrary(module);
}

// QelCodecFree takes back the blocks the exports hand over (the sanitizer reports a block freed
// by another heap or twice) and does nothing with a null pointer, the thread's last error included.
TEST(CodecExports, FreeTakesBackOutputsAndIgnoresNull) {
  HMODULE module = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "tavcodec.dll");
  ASSERT_NE(module, nullptr);
  const auto release = reinterpret_cast<PFN_QelCodecFree>(GetProcAddress(module, "QelCodecFree"));
  const auto encode = reinterpret_cast<PFN_QelBase64Encode>(GetProcAddress(module, "QelBase64Encode"));
  ASSERT_TRUE(release && encode);
  SetLastError(1234);
  release(nullptr);
  EXPECT_EQ(GetLastError(), 1234u);
  for (int i = 0; i < 3; ++i) {
    char* out = nullptr;
    DWORD length = 0;
    ASSERT_EQ(encode("abc", 3, &out, &length), QELCODEC_SUCCESS);
    EXPECT_EQ(std::string(out, length), "YWJj");
    release(out);
  }
  FreeLibrary(module);
}

// A caller's mistake (no output pointer, no input behind a length) is refused with 999, reads
// nothing and hands nothing over.
TEST(CodecExports, MissingPointersAreRefused) {
  const char text[] = "abc";
  const WCHAR wide[] = u"abc";
  {
    NarrowOutput out;
    EXPECT_EQ(QelBase64Encode(nullptr, 3, &out.data, &out.length), QELCODEC_ERROR);
    EXPECT_FALSE(out.handedOver());
    EXPECT_EQ(out.length, 0u);
  }
  {
    DWORD length = 7;
    EXPECT_EQ(QelXMLDecode(text, 3, nullptr, &length), QELCODEC_ERROR);
    EXPECT_EQ(length, 0u);
    NarrowOutput out;
    EXPECT_EQ(QelURLEncode(text, 3, &out.data, nullptr), QELCODEC_ERROR);
    EXPECT_FALSE(out.handedOver());
  }
  {
    WideOutput out;
    EXPECT_EQ(QelUTF8ToWCS(nullptr, 1, &out.data, &out.length), QELCODEC_ERROR);
    EXPECT_FALSE(out.handedOver());
  }
  {
    NarrowOutput out;
    EXPECT_EQ(QelPasswordEncryptWithDateA(text, 3, nullptr, 5, &out.data, &out.length), QELCODEC_ERROR);
    EXPECT_FALSE(out.handedOver());
    EXPECT_EQ(out.length, 0u);
  }
  {
    WideOutput out;
    EXPECT_EQ(QelPasswordDecryptWithStringW(nullptr, 64, wide, 3, &out.data, &out.length), QELCODEC_ERROR);
    EXPECT_FALSE(out.handedOver());
  }
  {
    ByteOutput out;
    EXPECT_EQ(QelMD5Encrypt(text, 3, nullptr, 4, &out.data, &out.length), QELCODEC_ERROR);
    EXPECT_FALSE(out.handedOver());
    EXPECT_EQ(out.length, ByteOutput::kUntouchedLength);  // set on success only
  }
  EXPECT_EQ(QelIsValidPasswordA(nullptr, 1), QELCODEC_ERROR);
  EXPECT_EQ(QelIsValidPasswordW(nullptr, 0), QELCODEC_SUCCESS);
}
