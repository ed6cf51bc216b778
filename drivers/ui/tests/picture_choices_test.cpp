// Which bitmap each preview picture takes, against the rules of the pictures (one table a rule).
#include <gtest/gtest.h>

#include <functional>

#include "driverrecord/records.h"
#include "picture_choices.h"

using namespace qx71xpui;

namespace {

using Change = std::function<void(driverrecord::PrinterData&)>;

// Base record of the tables: portrait, left binding, zeros elsewhere. The change runs last and may
// override these. An empty Change, written {} in a table, tests false and is skipped, since
// calling it would throw.
driverrecord::PrinterData Record(const Change& change) {
  driverrecord::PrinterData record{};
  record.PaperSettings.Orientation = 1;
  record.LayoutSettings.BindingSide = 1;
  if (change) change(record);
  return record;
}

// A picture stands for a combination of options, not for one option. The ids aren't unique to a
// combination: a 2-bin tray with a finisher and a 3rd cassette without the 2nd both expect 30424.
TEST(PictureChoicesTest, TheDeviceFollowsItsInstalledOptions) {
  struct Case {
    const char* what;
    Change change;
    UINT id;
  } const cases[] = {
      {"nothing", {}, 30400},
      {"2nd and 3rd, duplex, finisher",
       [](auto& r) {
         r.DeviceOptions.Cassette2 = r.DeviceOptions.Cassette3 = 1;
         r.DeviceOptions.DuplexUnit = r.DeviceOptions.Finisher = 1;
       },
       30417},
      {"a 2-bin tray with a finisher",
       [](auto& r) {
         r.DeviceOptions.Cassette2 = r.DeviceOptions.Cassette3 = 1;
         r.DeviceOptions.TwoBinTray = r.DeviceOptions.Finisher = 1;
       },
       30424},
      {"2nd and cabinet, duplex, punch unit",
       [](auto& r) {
         r.DeviceOptions.Cassette2 = r.DeviceOptions.LargeCapacityCabinet = 1;
         r.DeviceOptions.DuplexUnit = r.DeviceOptions.PunchUnit = 1;
       },
       30428},
      {"all cassettes, 2-bin tray",
       [](auto& r) {
         r.DeviceOptions.Cassette2 = r.DeviceOptions.Cassette3 = r.DeviceOptions.Cassette4 = 1;
         r.DeviceOptions.Cassette5 = r.DeviceOptions.TwoBinTray = 1;
       },
       30443},
      {"3rd without 2nd", [](auto& r) { r.DeviceOptions.Cassette3 = 1; }, 30424},
  };
  for (const Case& c : cases) EXPECT_EQ(DevicePictureId(Record(c.change).DeviceOptions), c.id) << c.what;
}

// Cassette rows lie 15 pixels apart. For 1304 the y is 81 with nothing installed and 96 once the
// 2nd cassette is there; 1305 moves from 96 to 111 when the 3rd joins the 2nd. The id depends on
// what is installed further on: 1304 takes 30440 alone but 30436 with the 4th present. 1306 stands
// at 111 even with nothing installed, and 1318 has no highlight, so both its results are zero.
TEST(PictureChoicesTest, AnOptionsHighlightLiesOnItsRow) {
  struct Case {
    int control;
    bool c2, c3, c4, c5;
    UINT id;
    PictureOffset offset;
  } const cases[] = {
      {1304, true, false, true, false, 30436, {36, 96}},  // 3rd with the 2nd and 4th installed
      {1304, false, false, false, false, 30440, {36, 81}}, {1305, true, true, false, true, 30436, {36, 111}},
      {1305, true, false, false, false, 30440, {36, 96}},  {1306, false, false, false, false, 30440, {36, 111}},
      {1303, false, true, false, false, 30433, {36, 81}},  {1314, false, false, false, false, 30439, {8, 31}},
      {1318, false, false, false, false, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh zeroed set for each row, so that no cassette carries over from the row before.
    driverrecord::DeviceOptions options{};
    options.Cassette2 = c.c2;
    options.Cassette3 = c.c3;
    options.Cassette4 = c.c4;
    options.Cassette5 = c.c5;
    EXPECT_EQ(OptionHighlightPictureId(c.control, options), c.id) << c.control;
    EXPECT_EQ(OptionHighlightOffset(c.control, options), c.offset) << c.control;
  }
}

// Slots count from 0, and the order decides where the next page goes. In 4-up landscape with order
// 1, slot 1 lies 30 pixels below slot 0 (y 10 to 40) and slot 2 starts the next column, 43 pixels
// to the right (x 16 to 59). Slot 4 is past the end of a 4-up sheet and gives {0, 0}.
TEST(PictureChoicesTest, PageNumbersFollowTheLayoutAndThePageOrder) {
  struct Case {
    INT nup, orientation, order;
    int slot;
    PictureOffset offset;
  } const cases[] = {
      {3, 2, 1, 0, {16, 10}},  // 4-up landscape, down then across: page 1, then page 2 below it
      {3, 2, 1, 1, {16, 40}}, {3, 2, 1, 2, {59, 10}}, {3, 1, 0, 3, {42, 53}},
      {1, 1, 2, 0, {58, 14}}, {1, 2, 1, 1, {23, 52}}, {5, 1, 1, 1, {8, 42}},
      {5, 2, 3, 0, {42, 9}},  {0, 2, 3, 0, {34, 14}}, {3, 1, 0, 4, {0, 0}},
  };
  for (const Case& c : cases) {
    // Capturing c by reference is fine here: Record calls the lambda before it returns.
    auto record = Record([&](auto& r) {
      r.LayoutSettings.NupLayout = c.nup;
      r.PaperSettings.Orientation = c.orientation;
      r.LayoutSettings.PageOrder = c.order;
    });
    EXPECT_EQ(PageNumberOffset(&record, c.slot), c.offset) << c.nup << " " << c.orientation << " " << c.order;
  }
}

TEST(PictureChoicesTest, SheetsMarksAndIconsTakeTheirIds) {
  struct Case {
    const char* what;
    Change change;
    // Gives the choosers one signature. Those that need a further argument, such as the side (1
    // for the back), the slot or the control id, are wrapped in a lambda that fixes it.
    std::function<UINT(RuleRecord)> choose;
    // 0 means no picture, as for an unknown layout or a staple that is off though its position is
    // still set.
    UINT id;
  } const cases[] = {
      {"8-up landscape with lines",
       [](auto& r) {
         // NupLayout is a code, not a page count: 0 is no N-up, 1 is 2-up, 3 is 4-up and 5 is
         // 8-up.
         r.LayoutSettings.NupLayout = 5;
         r.PaperSettings.Orientation = 2;
         r.LayoutSettings.SeparatorLine = 1;
       },
       SheetPictureId, 30467},
      {"an unknown layout", [](auto& r) { r.LayoutSettings.NupLayout = 2; }, SheetPictureId, 0},
      {"left binding, back of a 2-up portrait sheet (turned)", [](auto& r) { r.LayoutSettings.NupLayout = 1; },
       [](RuleRecord r) { return BindingMarkPictureId(r, 1); }, 30517},
      {"right binding, back", [](auto& r) { r.LayoutSettings.BindingSide = 2; },
       [](RuleRecord r) { return BindingMarkPictureId(r, 1); }, 30511},
      {"staple 1 on the back of an upper binding",
       [](auto& r) {
         r.DestinationSettings.Staple = {.On = 1, .Position = 1};
         // The zero has to be written out, because Record has already set the side to 1 (left).
         r.LayoutSettings.BindingSide = 0;
       },
       [](RuleRecord r) { return StapleMarkPictureId(r, 1); }, 30484},
      {"staple 5 back", [](auto& r) { r.DestinationSettings.Staple = {.On = 1, .Position = 5}; },
       [](RuleRecord r) { return StapleMarkPictureId(r, 1); }, 30475},
      {"staple off", [](auto& r) { r.DestinationSettings.Staple = {.On = 0, .Position = 1}; },
       [](RuleRecord r) { return StapleMarkPictureId(r, 0); }, 0},
      {"punch 3 back, landscape",
       [](auto& r) {
         r.DestinationSettings.Punch = {.On = 1, .Position = 3};
         r.PaperSettings.Orientation = 2;
       },
       [](RuleRecord r) { return PunchMarkPictureId(r, 1); }, 30491},
      {"cover punch 2 landscape",
       [](auto& r) {
         r.DestinationSettings.Punch = {.On = 1, .Position = 2};
         r.PaperSettings.Orientation = 2;
       },
       CoverPunchMarkPictureId, 30591},
      {"cover staple 4 portrait", [](auto& r) { r.DestinationSettings.Staple = {.On = 1, .Position = 4}; },
       CoverStapleMarkPictureId, 30574},
      {"cover binding lower landscape",
       [](auto& r) {
         // With this row the table covers the four sides: 0 upper, 1 left, 2 right, 3 lower.
         r.LayoutSettings.BindingSide = 3;
         r.PaperSettings.Orientation = 2;
       },
       CoverBindingMarkPictureId, 30583},
      {"8-up back slot 7", [](auto& r) { r.LayoutSettings.NupLayout = 5; },
       [](RuleRecord r) { return PageNumberPictureId(r, 7, 1); }, 30549},
      {"no N-up, slot 1", {}, [](RuleRecord r) { return PageNumberPictureId(r, 1, 0); }, 0},
      {"4-up landscape, fourth order button",
       [](auto& r) {
         // The fourth order button has a picture here, while the 2-up row after it expects 0 for
         // the same button.
         r.LayoutSettings.NupLayout = 3;
         r.PaperSettings.Orientation = 2;
       },
       [](RuleRecord r) { return PageOrderPictureId(1459, r); }, 30361},
      {"2-up, fourth order button", [](auto& r) { r.LayoutSettings.NupLayout = 1; },
       [](RuleRecord r) { return PageOrderPictureId(1459, r); }, 0},
      {"back binding margin, left, 2-up portrait (turned)", [](auto& r) { r.LayoutSettings.NupLayout = 1; },
       [](RuleRecord r) { return BindingMarginPictureId(1560, r); }, 30307},
      {"sort icon", [](auto& r) { r.PaperSettings.Sort = 1; },
       [](RuleRecord r) { return IconPictureId(1256, r, 0, 0); }, 30261},
      {"criss-cross icon off", {}, [](RuleRecord r) { return IconPictureId(1277, r, 0, 0); }, 30282},
      {"job type icon, shared box", {}, [](RuleRecord r) { return IconPictureId(1612, r, 2, 0); }, 30279},
      {"secure print icon", {}, [](RuleRecord r) { return IconPictureId(1657, r, 0, 1); }, 30284},
      {"a control without icon", {}, [](RuleRecord r) { return IconPictureId(1107, r, 0, 0); }, 0},
  };
  for (const Case& c : cases) {
    // Kept in a named variable because the choosers take the record's address.
    auto record = Record(c.change);
    EXPECT_EQ(c.choose(&record), c.id) << c.what;
  }
  // A null record is accepted and yields no picture.
  EXPECT_EQ(SheetPictureId(nullptr), 0u);
}

// A cover sheet outranks N-up: with duplex and 4-up also set the panel has 2 slots, not 4 or 8,
// and a cover alone has 1. Otherwise 8-up gives 8, the untouched record 1, and Booklet 3 gives 6.
TEST(PictureChoicesTest, TheFinishingPanelCountsItsSlots) {
  struct Case {
    Change change;
    int slots;
  } const cases[] = {
      {[](auto& r) { r.LayoutSettings.Booklet = 3; }, 6},
      {[](auto& r) {
         r.PaperSettings.CoverSheet = 1;
         r.LayoutSettings.Duplex = 1;
         r.LayoutSettings.NupLayout = 3;
       },
       2},
      {[](auto& r) { r.PaperSettings.CoverSheet = 1; }, 1},
      {[](auto& r) { r.LayoutSettings.NupLayout = 5; }, 8},
      {{}, 1},
  };
  for (const Case& c : cases) {
    auto record = Record(c.change);
    EXPECT_EQ(FinishingSlots(&record), c.slots);
  }
}

}  // namespace
