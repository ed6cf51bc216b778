// Text runs and character attributes read back: horizontal runs with byte advances and no vertical
// ones, turned runs with both, vertical faces, and attributes written only when they change.
#include "kodoxl/xl_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "xl_test_stream.h"

using namespace kodoxl;

namespace {

// The state reference points into the devmode, so the devmode is declared first: members are built
// in declaration order, and the other way round the reference would be bound through an empty
// pointer.
struct Fixture {
  std::unique_ptr<pcl::PclDevmode> devmode = std::make_unique<pcl::PclDevmode>();
  XlPageState& state = XlPageStateOf(*devmode);
  xl_tests::StreamPtr stream = xl_tests::KeptStream();
  Fixture() { ResetXlPageState(state); }
};

TEST(XlTextTest, HorizontalRunsSendByteAdvancesAndNoVerticalOnes) {
  Fixture f;
  // These codes are the ASCII values of $, H and O, which is why the byte form of the run reads
  // back as "$HO".
  const uint16_t codes[] = {36, 72, 79};
  // Each advance is the distance to the next position: 130 - 100 = 30, then 385 - 130 = 255, the
  // largest a byte holds. The last character has no successor and gets 0.
  const POINTL positions[] = {{100, 50}, {130, 50}, {385, 50}};
  XlTextRun run;
  run.codes = codes;
  run.positions = positions;
  run.count = 3;
  run.byteCodes = true;
  // The band's top is added to the run's y, so the cursor lands at 1100 + 50 = 1150.
  run.bandTop = 1100;
  WriteXlTextRun(f.stream.get(), f.state, run);
  WriteXlTextRun(f.stream.get(), f.state, run);  // attributes in force: only the run again
  const std::vector<std::string> once = {"SetCursor Point=(100,1150)", "Text TextData=\"$HO\" XSpacingData=[30 255 0]"};
  std::vector<std::string> expected = {"SetCharAttributes WritingMode=0", "SetCharScale CharScale=(1,1)"};
  expected.insert(expected.end(), once.begin(), once.end());
  expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(xl_tests::Listing(f.stream.get()).lines, expected);
  EXPECT_EQ(f.state.charAngle, 0);

  // An advance beyond a byte makes the x advances 16-bit, still without vertical ones.
  Fixture g;
  // The advances are 400 - 100 = 300, too large for a byte, and 390 - 400 = -10, which needs a
  // sign.
  const POINTL wide[] = {{100, 50}, {400, 50}, {390, 50}};
  run.positions = wide;
  run.byteCodes = false;
  run.bandTop = 0;
  WriteXlTextRun(g.stream.get(), g.state, run);
  EXPECT_EQ(xl_tests::Listing(g.stream.get()).lines.back(), "Text TextData=[36 72 79] XSpacingData=[300 -10 0]");
}

TEST(XlTextTest, TurnedRunsGetTheirAngleAndBothAdvancesAndVerticalFacesTheirMode) {
  Fixture f;
  const uint16_t codes[] = {1, 2};
  // Here x stays put and y goes from 500 to 460, so the x advances are all 0 and the first y
  // advance is -40.
  const POINTL positions[] = {{500, 500}, {500, 460}};
  XlTextRun run;
  run.codes = codes;
  run.positions = positions;
  run.count = 2;
  run.angle = 90;
  run.writeAngle = true;
  run.writingMode = 1;
  run.charScale = 0.5f;
  WriteXlTextRun(f.stream.get(), f.state, run);
  EXPECT_EQ(xl_tests::Listing(f.stream.get()).lines,
            (std::vector<std::string>{"SetCharAttributes WritingMode=1", "SetCharScale CharScale=(0.5,1)",
                                      "SetCharAngle CharAngle=90", "SetCursor Point=(500,500)",
                                      "Text TextData=[1 2] XSpacingData=[0 0] YSpacingData=[-40 0]"}));
  // A bitmap run remembers the angle without turning the font.
  Fixture g;
  // On a fresh state the same run writes its attributes, scale, cursor and text, four lines with
  // no SetCharAngle among them.
  run.writeAngle = false;
  WriteXlTextRun(g.stream.get(), g.state, run);
  EXPECT_EQ(g.state.charAngle, 90);
  EXPECT_EQ(xl_tests::Listing(g.stream.get()).lines.size(), 4u);
  // The first reset finds the remembered 90 and writes angle 0; the second finds 0 already in
  // force and writes nothing, hence five lines in total.
  ResetXlCharAngle(g.stream.get(), g.state);
  ResetXlCharAngle(g.stream.get(), g.state);
  EXPECT_EQ(xl_tests::Listing(g.stream.get()).lines.back(), "SetCharAngle CharAngle=0");
  EXPECT_EQ(xl_tests::Listing(g.stream.get()).lines.size(), 5u);
}

TEST(XlTextTest, SizesScalesAndSimulations) {
  // The size carries 8 fraction bits and is rounded to whole points before scaling: 127/256 rounds
  // down to 12 points, 600 * 12 / 72 = 100, while 128/256 on the next line rounds up to 13.
  EXPECT_FLOAT_EQ(XlCharSize(12 * 256 + 127, 600), 100.0f);
  EXPECT_FLOAT_EQ(XlCharSize(12 * 256 + 128, 600), 600.0f * 13 / 72);
  EXPECT_FLOAT_EQ(XlCharSize(10 * 256, 300), 300.0f * 10 / 72);
  EXPECT_FLOAT_EQ(XlCharScale(2, 0, 0, 4, false), 0.5f);
  EXPECT_FLOAT_EQ(XlCharScale(2, -3, 6, 4, true), 0.5f);
  // With nothing in the first and fourth arguments the other pair decides: 3 / 1.5 = 2, the sign
  // dropped. On the next line a zero divisor gives the neutral scale 1.
  EXPECT_FLOAT_EQ(XlCharScale(0, -3, 1.5f, 0, false), 2.0f);
  EXPECT_FLOAT_EQ(XlCharScale(2, 0, 0, 0, false), 1.0f);

  Fixture f;
  // After a reset neither value counts as in force, so this call sends even the zero shear. The
  // bold flag stays true in the second call and is not sent again; clearing it in the third sends
  // 0.
  WriteXlCharSimulations(f.stream.get(), f.state, true, false, false);
  WriteXlCharSimulations(f.stream.get(), f.state, true, false, true);
  WriteXlCharSimulations(f.stream.get(), f.state, false, true, true);
  EXPECT_EQ(xl_tests::Listing(f.stream.get()).lines,
            (std::vector<std::string>{"SetCharBoldValue CharBoldValue=0.015", "SetCharShear CharShear=(0,0)",
                                      "SetCharShear CharShear=(0.31623,0)", "SetCharBoldValue CharBoldValue=0"}));
}

}  // namespace
