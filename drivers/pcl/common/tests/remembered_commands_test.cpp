// kodo5e's remembered commands: which repeats reach the printer.
#include "pclcommon/remembered_commands.h"

#include <gtest/gtest.h>

#include <string>

using namespace pcl;

namespace {

// Sends commands twice through one channel and one memory and reads from the buffer which of the
// repeats were written. The memory holds the last value sent for a command, and a writer that
// consults it leaves out an equal one. Take empties the buffer, so each expected string covers
// only the calls since the Take before it, while the memory carries over until it is reset.
class RememberedCommandsTest : public ::testing::Test {
 protected:
  // The reset marks values as not known, as cursorY shows in the last test, so the first command
  // of a test is sent whatever its value.
  void SetUp() override { ResetRememberedCommands(memory_); }

  // What the calls since the last Take wrote.
  std::string Take() {
    // The buffer has no closing zero, so the length has to be passed.
    std::string bytes(reinterpret_cast<const char*>(channel_.output.bytes), channel_.output.count);
    channel_.output.count = 0;
    return bytes;
  }

  PclChannel channel_{};  // the direct route; nothing here fills the buffer
  RememberedCommands memory_{};
};

TEST_F(RememberedCommandsTest, NumericCommandsLeftOutWhenRepeated) {
  ASSERT_TRUE(MoveCursorY(channel_, memory_, 300));
  ASSERT_TRUE(MoveCursorY(channel_, memory_, 300));
  EXPECT_EQ(Take(), "\x1B*p300Y");
  ASSERT_TRUE(MoveCursorX(channel_, memory_, -12));
  ASSERT_TRUE(MoveCursorX(channel_, memory_, -12));
  EXPECT_EQ(Take(), "\x1B*p-12X\x1B*p-12X") << "the horizontal position is always sent";
  ASSERT_TRUE(SetTextParsingMethod(channel_, memory_, 83));
  ASSERT_TRUE(SetLogicalOperation(channel_, memory_, 252));
  ASSERT_TRUE(SetSourceTransparency(channel_, memory_, 0));
  ASSERT_TRUE(SetPatternTransparencyOpaque(channel_, memory_));
  // The second round adds nothing to the output, which also shows that the four commands do not
  // overwrite each other's memory.
  ASSERT_TRUE(SetTextParsingMethod(channel_, memory_, 83));
  ASSERT_TRUE(SetLogicalOperation(channel_, memory_, 252));
  ASSERT_TRUE(SetSourceTransparency(channel_, memory_, 0));
  ASSERT_TRUE(SetPatternTransparencyOpaque(channel_, memory_));
  EXPECT_EQ(Take(), "\x1B&t83P\x1B*l252O\x1B*v0N\x1B*v1O");

  memory_.inHpgl2 = 1;
  // The reset forgets the commands but leaves inHpgl2 alone, so the same Y position and pattern
  // command are sent again.
  ResetRememberedCommands(memory_);
  EXPECT_EQ(memory_.inHpgl2, 1);
  ASSERT_TRUE(MoveCursorY(channel_, memory_, 300));
  ASSERT_TRUE(SetPatternTransparencyOpaque(channel_, memory_));
  EXPECT_EQ(Take(), "\x1B*p300Y\x1B*v1O");
}

// The comparison is made on the shading and not on the pen: SP1 and SP2 both become "SV1,100;", so
// the second writes nothing, yet lastPen still moves on to SP2.
TEST_F(RememberedCommandsTest, PenIsSentAsItsShading) {
  ASSERT_TRUE(SelectPenShade(channel_, memory_, "SP0;"));
  ASSERT_TRUE(SelectPenShade(channel_, memory_, "SP0;"));
  EXPECT_EQ(Take(), "SV1,0;");
  ASSERT_TRUE(SelectPenShade(channel_, memory_, "SP1;"));
  ASSERT_TRUE(SelectPenShade(channel_, memory_, "SP2;"));
  EXPECT_EQ(Take(), "SV1,100;");
  EXPECT_STREQ(memory_.lastPen, "SP2;");
}

TEST_F(RememberedCommandsTest, TextCommandsAlwaysOrOnlyWhenChanged) {
  ASSERT_TRUE(WriteLineTypeIfChanged(channel_, memory_, "LT2,4,1;"));
  ASSERT_TRUE(WriteLineTypeIfChanged(channel_, memory_, "LT2,4,1;"));
  ASSERT_TRUE(WriteLineAttributesIfChanged(channel_, memory_, "LA1,4;"));
  ASSERT_TRUE(WriteLineAttributesIfChanged(channel_, memory_, "LA1,4;"));
  // The fill type goes out both times, unlike the line type and attributes above.
  ASSERT_TRUE(WriteFillType(channel_, memory_, "FT1;"));
  ASSERT_TRUE(WriteFillType(channel_, memory_, "FT1;"));
  ASSERT_TRUE(WritePenWidth(channel_, memory_, "PW0.1;"));
  ASSERT_TRUE(WriteInputWindow(channel_, memory_, "IW0,0,10,10;"));
  EXPECT_EQ(Take(), "LT2,4,1;LA1,4;FT1;FT1;PW0.1;IW0,0,10,10;");
  EXPECT_STREQ(memory_.lastInputWindow, "IW0,0,10,10;");

  // A command longer than its memory is sent each time.
  const std::string tooLong = "LA1,4,2,4,3,5,6,7,8;";  // 20 bytes and the zero: over its 20-byte memory
  // The text does not fit its memory and so cannot be recognised as a repeat.
  ASSERT_TRUE(WriteLineAttributesIfChanged(channel_, memory_, tooLong.c_str()));
  ASSERT_TRUE(WriteLineAttributesIfChanged(channel_, memory_, tooLong.c_str()));
  EXPECT_EQ(Take(), tooLong + tooLong);
}

TEST_F(RememberedCommandsTest, FailedWriteKeepsTheOldMemory) {
  channel_.bookletPrint = TRUE;  // the layout route without a spool refuses every write
  EXPECT_FALSE(MoveCursorY(channel_, memory_, 5));
  // The memory changes only after a successful write. Otherwise a retry with 5 would be taken for
  // a repeat and left out, although the printer never received it.
  EXPECT_EQ(memory_.cursorY, kNotKnown);
  EXPECT_FALSE(SelectPenShade(channel_, memory_, "SP0;"));
  EXPECT_STREQ(memory_.lastScreenedVector, "");
}

}  // namespace
