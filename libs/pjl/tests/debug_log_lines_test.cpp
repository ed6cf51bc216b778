// The debug log's lines, on the core: line ends as the messages give them.
#include <gtest/gtest.h>

#include <string>

#include "debug_log.h"

namespace {

using pjlkit::debuglog::LineText;

TEST(DebugLogLines, OnlyAMessageThatEndsInALineFeedEndsInCrLf) {
  const struct {
    const char* message;
    const char* line;
  } cases[] = {
      {"XChgImage: end TRUE\n", "20240102 03:04:05:006[ann] - XChgImage: end TRUE\r\n"},
      {"part of a line", "20240102 03:04:05:006[ann] - part of a line"},
      {"", "20240102 03:04:05:006[ann] - "},
      {"\n", "20240102 03:04:05:006[ann] - \r\n"},
      {"two\nlines\n", "20240102 03:04:05:006[ann] - two\nlines\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(LineText("20240102 03:04:05:006[", "ann", c.message), c.line) << c.message;
}

}  // namespace
