// The context map of a help file as the help compiler writes it, and the maps it refuses.
#include "chm_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

using namespace htmlhelp;

namespace {

// Writes each value lowest byte first, as the map stores it: 1101 is 0x44D and becomes 4D 04 00
// 00.
std::string Dwords(std::initializer_list<std::uint32_t> values) {
  std::string bytes;
  for (std::uint32_t v : values)
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
  return bytes;
}

TEST(HelpMap, NamesTheTopicOfAContextId) {
  // The length is given because the text starts with a zero, at which a plain literal would end.
  // The first name starts at offset 1 and takes 16 characters and a zero, so the second starts at
  // 18.
  const std::string strings("\0topics/paper.htm\0other.htm\0", 28);
  // Each map begins with its byte count: 16 covers two entries of 8 bytes, 12 is not a multiple of
  // 8, and 24 promises more than the 8 bytes that follow. Offset 0 points at the leading zero and
  // so names nothing.
  const struct {
    const char* what;
    std::string ivb;
    std::string strings;
    UINT id;
    const char* name;  // null: refused with `error`
    DWORD error;
  } cases[] = {
      {"first entry", Dwords({16, 1101, 1, 1102, 18}), strings, 1101, "topics/paper.htm", 0},
      {"second entry", Dwords({16, 1101, 1, 1102, 18}), strings, 1102, "other.htm", 0},
      {"unknown id", Dwords({16, 1101, 1, 1102, 18}), strings, 7, nullptr, ERROR_FILE_NOT_FOUND},
      {"empty map", Dwords({0}), strings, 1101, nullptr, ERROR_FILE_NOT_FOUND},
      {"count not whole entries", Dwords({12, 1101, 1, 5}), strings, 1101, nullptr, ERROR_INVALID_DATA},
      {"count beyond the map", Dwords({24, 1101, 1}), strings, 1101, nullptr, ERROR_INVALID_DATA},
      {"no count", std::string("\x08\x00", 2), strings, 1101, nullptr, ERROR_INVALID_DATA},
      {"offset beyond the names", Dwords({8, 1101, 400}), strings, 1101, nullptr, ERROR_INVALID_DATA},
      {"name without its end", Dwords({8, 1101, 1}), std::string("\0abc", 4), 1101, nullptr, ERROR_INVALID_DATA},
      {"empty name", Dwords({8, 1101, 0}), strings, 1101, nullptr, ERROR_INVALID_DATA},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    const auto name = MappedName(c.ivb, c.strings, c.id, error);
    if (c.name != nullptr) {
      // ASSERT stops the test here, since the next line would otherwise read an empty optional.
      ASSERT_TRUE(name) << c.what;
      EXPECT_EQ(*name, c.name) << c.what;
    } else {
      EXPECT_FALSE(name) << c.what;
      EXPECT_EQ(error, c.error) << c.what;
    }
  }
}

TEST(HelpMap, SplitsTheFileFromTheNameInside) {
  // Splitting works on the text alone, so the file need not exist, and the mixed slashes come back
  // unchanged.
  const HelpPath path = SplitHelpPath(u"/opt/help/driver.chm::/txt\\popup.txt");
  EXPECT_EQ(path.file, "/opt/help/driver.chm");
  EXPECT_EQ(path.inner, "/txt\\popup.txt");
  EXPECT_TRUE(SplitHelpPath(u"/opt/help/driver.chm").inner.empty());
}

}  // namespace
