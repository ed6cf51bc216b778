// The setting rules on plain records: the capability tables, the predicates, each rule's
// corrections and the installed-option rules, in both builds.
#include "qx71xpui/setting_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "build_column.h"
#include "driverrecord/settings.h"
#include "ui_state.h"
#include "ui_queue.h"

using namespace qx71xpui;

namespace {

// These are the record's own paper codes, not the Windows DMPAPER numbers: A4 is 0 here and 9
// there. Codes such as 257 or 300 in the tests below stand for custom papers.
constexpr INT A4 = 0, A5 = 1, Letter = 3, Legal = 4, Postcard = 10, Tabloid = 11, HalfLetter = 12, Executive = 13;
constexpr INT Portrait = 1, Landscape = 2;
// Sources 1 to 5 are cassettes, so the tests also write plain 3 or 5 for a cassette that has no
// name here.
constexpr INT Auto = 0, Cassette1 = 1, Cassette2 = 2, Bypass = 6, Cabinet = 7;
constexpr INT SideUpper = 0, SideLeft = 1, SideRight = 2, SideLower = 3;
// BindingSide and BindingPosition number the edges differently: the upper edge is side 0 but
// position 2, while the lower edge is 3 in both. A test must compare each field with its own set
// of numbers.
constexpr INT PositionUpper = 2;

// Serves staple and punch alike, since both use the same block type. The position keeps a meaning
// while On is 0: the rules also reset the position of a finishing step they turn off.
void SetFinishing(driverrecord::FinishingBlock& block, INT on, INT position) {
  block.On = on;
  block.Position = position;
}

using Record = driverrecord::PrinterData;

// One case of a rule: the change a page made, what holds after the rule, and the rule's answer.
struct RuleCase {
  // Printed when an expectation fails; it is the one thing that tells the cases of a table apart
  // in the output.
  const char* what;
  // Edits the default record into the state a page would hand to the rule, so a case lists just
  // the fields that differ from the defaults.
  std::function<void(Record&)> change;
  // Sees the record after the rule has run. It names the fields that matter to the case; other
  // fields may have changed without failing it.
  std::function<bool(const Record&)> holds;
  // Most rules answer 1 when they altered the record and 0 when they left it alone. The default
  // suits correcting cases, and a case that expects no correction ends with 0.
  INT changed = 1;
};

// Runs the rules on records in memory. The build and the measurement system are settings outside
// the record that the rules consult, so the fixture fixes both before each test: the printer build
// and metric units. A test that needs the fax build or inches switches after that.
class SettingRulesTest : public ui_testing::UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SelectBuild(UiBuild::Printer);
    // Metric units make A4 the default paper, which the replacement cases below rely on; with "1"
    // it would be Letter.
    SetMeasure(u"0");
  }
  // The selected build outlives the fixture object, so a test that switched to the fax build must
  // not pass it on. The base is torn down last, in reverse order of SetUp.
  void TearDown() override {
    SelectBuild(UiBuild::Printer);
    UiQueueTest::TearDown();
  }

  // Runs each case on the default record.
  static void Check(INT (*rule)(RuleRecord), const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
      // A fresh record for each case keeps the corrections of one case out of the next, so cases
      // can be added or reordered freely.
      auto record = DefaultRecord();
      c.change(record);
      // The rule runs once, and its answer and its effect are checked apart: a rule that corrects
      // the record but reports 0, or reports 1 without the correction, fails one of the two.
      EXPECT_EQ(rule(&record), c.changed) << c.what;
      EXPECT_TRUE(c.holds(record)) << c.what;
    }
  }

  // The default A4 record with every option installed.
  static Record DefaultRecord() {
    driverrecord::PrinterData record;
    driverrecord::InitDefaultPrinterData(record, u"missing.ini", false);
    auto& options = record.DeviceOptions;
    // TwoBinTray is the one tray option not set here, because it and the finisher exclude each
    // other in ApplyOptionClick. Cases about the second tray set it themselves.
    options.Cassette2 = options.Cassette3 = options.Cassette4 = options.Cassette5 = 1;
    options.LargeCapacityCabinet = options.DuplexUnit = options.Finisher = options.PunchUnit = 1;
    return record;
  }
};

// Column numbers start at 1, and a query outside the table answers 0 rather than failing. The same
// paper can differ between the builds: 11x17 has no row in the printer table but is accepted by
// the fax table.
TEST_F(SettingRulesTest, CapabilityTablesFollowTheBuild) {
  struct Case {
    UiBuild build;
    INT paper, column, expected;
  };
  const Case cases[] = {
      {UiBuild::Printer, HalfLetter, 3, 0},  // no cassette for Half Letter
      {UiBuild::Printer, HalfLetter, 1, 1}, {UiBuild::Printer, Letter, 17, 1},
      {UiBuild::Printer, Legal, 13, 0},     {UiBuild::Printer, 300, 5, 1},  // a custom paper uses the custom size row
      {UiBuild::Printer, 300, 3, 0},        {UiBuild::Printer, Tabloid, 1, 0},  // no row: nothing allowed
      {UiBuild::Printer, A4, 0, 0},                                             // columns outside 1 to 17
      {UiBuild::Printer, A4, 18, 0},        {UiBuild::Fax, 300, 1, 0},          // the fax build has no custom row
      {UiBuild::Fax, Tabloid, 3, 1},        {UiBuild::Fax, Executive, 16, 1},
      {UiBuild::Fax, Letter, 4, 1},         {UiBuild::Fax, Letter, 11, 0},
  };
  for (const Case& c : cases) {
    // The table is picked by the current build at the time of the call, so the build is selected
    // again for each case. The last case leaves the fax build on, and the media checks below run
    // in it.
    SelectBuild(c.build);
    EXPECT_EQ(GetPaperCapability(c.paper, c.column), c.expected)
        << (c.build == UiBuild::Fax ? "fax " : "printer ") << c.paper << " column " << c.column;
  }
  // Special media: bypass and Auto only, no duplex, no second tray, shift allowed.
  for (INT type : {1, 2, 3}) {
    // The ten flags are joined into one string so that a failure shows the whole row. Columns 1,
    // 2, 6, 8 and 9 are allowed; 3, 4, 5, 7 and 10 are refused. Columns 1 to 4 are the sources as
    // SourceColumn numbers them.
    std::string flags;
    for (INT column = 1; column <= 10; ++column) flags += char('0' + GetMediaCapability(type, column));
    EXPECT_EQ(flags, "1100010110") << "type " << type;
  }
  // Type 0, plain paper, has the column 10 that special media lack. An unknown type and a column
  // past the tenth both answer 0.
  EXPECT_EQ(GetMediaCapability(0, 10), 1);
  EXPECT_EQ(GetMediaCapability(4, 1), 0);
  EXPECT_EQ(GetMediaCapability(0, 11), 0);
}

TEST_F(SettingRulesTest, SourceColumnsBookletIndexesAndClamping) {
  // The five cassettes share column 3. Auto and numbers outside the source range, here 8 and -1,
  // fall to column 2, so a damaged source is judged like Auto.
  const INT columns[][2] = {{Bypass, 1}, {Auto, 2}, {Cassette1, 3}, {5, 3}, {Cabinet, 4}, {8, 2}, {-1, 2}};
  for (const auto& c : columns) EXPECT_EQ(SourceColumn(c[0]), c[1]) << "source " << c[0];

  // Entry n - 1 is the paper of booklet index n. Index 1 is Letter and index 6 is A4, the two
  // values the booklet cases below store in LayoutSettings.Booklet.
  const INT papers[] = {3, 12, 4, 11, 6, 0, 1, 2, 8, 9, 14, 13, 18, 19, 20, 21};
  for (INT index = 1; index <= 16; ++index) {
    // Both directions are checked on the same pair, so the two lookups must stay inverse to each
    // other for the 16 listed papers.
    EXPECT_EQ(BookletIndexToPaper(index), papers[index - 1]) << index;
    EXPECT_EQ(PaperToBookletIndex(papers[index - 1]), index) << index;
  }
  EXPECT_EQ(BookletIndexToPaper(0), -1);
  EXPECT_EQ(BookletIndexToPaper(17), -1);
  // A paper outside the list gives 0, which as a Booklet value means no booklet. The opposite
  // lookup uses -1 for failure because 0 is already the code of A4.
  EXPECT_EQ(PaperToBookletIndex(Postcard), 0);

  // The bounds may come in either order: value 0 with bounds 10 and 1 becomes 1. The answer is 1
  // when the value was already inside, bounds included, and 0 when it was moved.
  struct Clamp {
    INT value, a, b, result, inside;
  };
  for (const Clamp& c : {Clamp{5, 1, 10, 5, 1}, Clamp{0, 10, 1, 1, 0}, Clamp{11, 10, 1, 10, 0}, Clamp{1, 1, 1, 1, 1}}) {
    // ClampToRange writes through the pointer, so it gets a copy and the const case stays as it
    // was for the messages.
    INT value = c.value;
    EXPECT_EQ(ClampToRange(&value, c.a, c.b), c.inside) << c.value;
    EXPECT_EQ(value, c.result) << c.value;
  }
}

// Each predicate judges the position stored in the record against the paper and the way the sheet
// lies. That depends on N-up as well as on the orientation field, so the cases vary all three.
TEST_F(SettingRulesTest, FinishingPredicatesFollowPaperAndOrientation) {
  struct Case {
    const char* what;
    INT paper, orientation, nup, staple, punch;
    INT stapleAllowed, punchAllowed;
  };
  // In these cases three holes are accepted only along an 11-inch edge: the left of portrait
  // Letter or of landscape 11x17, and the top of portrait 11x17. A4's 297 mm left edge and
  // Letter's 8.5-inch top are refused. With 2-up, portrait Letter lies sideways, its left edge is
  // 8.5 inches, and the same holes are refused.
  const Case cases[] = {
      {"2 Points(Left) on portrait Letter", Letter, Portrait, 0, 4, 1, 1, 1},
      {"2 Points(Upper) on portrait Half Letter", HalfLetter, Portrait, 0, 3, 1, 0, 0},
      {"3 Holes(Left) on portrait Letter", Letter, Portrait, 0, 1, 4, 1, 1},
      {"3 Holes(Left) on landscape 11x17", Tabloid, Landscape, 0, 1, 4, 0, 1},
      {"3 Holes(Left) on portrait A4", A4, Portrait, 0, 1, 4, 1, 0},
      {"3 Holes(Upper) on portrait 11x17", Tabloid, Portrait, 0, 1, 5, 0, 1},
      {"3 Holes(Upper) on portrait Letter", Letter, Portrait, 0, 1, 5, 1, 0},
      // 2-up turns the sheet: portrait pages land on a landscape sheet.
      {"3 Holes(Left) on 2-up portrait Letter", Letter, Portrait, 1, 1, 4, 1, 0},
      {"2 Points(Upper) on 2-up Legal", Legal, Portrait, 1, 3, 2, 0, 0},
      {"2 Holes(Upper) on portrait Legal", Legal, Portrait, 0, 2, 2, 1, 1},
      {"2 Holes(Left) on portrait Legal", Legal, Portrait, 0, 2, 1, 1, 0},
  };
  for (const Case& c : cases) {
    auto record = DefaultRecord();
    record.PaperSettings.PaperCode = c.paper;
    record.PaperSettings.Orientation = c.orientation;
    record.LayoutSettings.NupLayout = c.nup;
    // Only the positions are written; On keeps its default. The predicates answer whether a
    // position would be possible, not whether the finishing step is in use.
    record.DestinationSettings.Staple.Position = c.staple;
    record.DestinationSettings.Punch.Position = c.punch;
    EXPECT_EQ(StapleAllowed(&record), c.stapleAllowed) << c.what;
    EXPECT_EQ(PunchAllowed(&record), c.punchAllowed) << c.what;
  }
}

// The steps work on one record and build on each other, so their order matters: each expectation
// depends on the fields set above it.
TEST_F(SettingRulesTest, DuplexAndSourcePredicates) {
  auto record = DefaultRecord();
  record.PaperSettings.PaperCode = Legal;
  // With duplex on, the source check also asks whether the paper can be duplexed from that source,
  // which is why the answers below differ between cassette and bypass tray.
  record.LayoutSettings.Duplex = 1;
  record.PaperSettings.PaperSource = Cassette1;
  EXPECT_EQ(SourceAcceptsPaper(&record), 1);  // Legal duplexes from a cassette (flag 17)
  record.PaperSettings.PaperCode = A5;
  EXPECT_EQ(SourceAcceptsPaper(&record), 0);  // A5 does not
  EXPECT_EQ(DuplexAllowed(&record), 0);
  // The same A5 sheet duplexes from the bypass tray, so changing the source alone turns both
  // answers.
  record.PaperSettings.PaperSource = Bypass;
  EXPECT_EQ(SourceAcceptsPaper(&record), 1);
  EXPECT_EQ(DuplexAllowed(&record), 1);
  // The record now holds shift and duplex together. Each predicate refuses its own setting because
  // of the other one, so it is left to the calling rule to decide which of the two gives way.
  record.PaperSettings.Shift = 1;
  EXPECT_EQ(DuplexAllowed(&record), 0);  // A5 refuses duplex while shifting
  EXPECT_EQ(ShiftAllowed(&record), 0);   // and shift while duplexing
  // The cover sheet has its own source field and its own check; the bypass tray chosen for the
  // pages does not help it.
  record.PaperSettings.CoverSource = Cabinet;
  EXPECT_EQ(CoverSourceAcceptsPaper(&record), 0);

  // The output paper counts only while it is in use.
  record.PaperSettings.OutputPaper = Letter;
  // Letter is stored as output paper but its flag is still 0, so the document's A5 counts. Rules
  // that judge the sheet must go through EffectivePaper and not read PaperCode alone.
  EXPECT_EQ(EffectivePaper(&record), A5);
  record.PaperSettings.UseOutputPaper = 1;
  EXPECT_EQ(EffectivePaper(&record), Letter);
}

// A custom paper is judged by its measured size, which the predicates look up by code in the
// working paper list. The list is shared state, filled here and emptied at the end.
TEST_F(SettingRulesTest, CustomPapersNeedTheirSizeWindow) {
  auto& papers = WorkingPapers();
  // The first 13 master entries go in before the custom ones, so the list has standard papers
  // ahead of them.
  papers.assign(driverrecord::kMasterPaperTable, driverrecord::kMasterPaperTable + 13);
  const auto custom = [](SHORT id, SHORT width, SHORT length) {
    // Builds a custom paper from master entry 13 and replaces its code and portrait size; fields
    // not named here keep the values of that entry.
    driverrecord::PaperTable paper = driverrecord::kMasterPaperTable[13];
    paper.Code = paper.DevmodeSize = id;
    // Sizes are held in tenths of a millimetre, despite the field name: 2100 by 2970 is the size
    // of A4.
    paper.Portrait.WidthMm = width;
    paper.Portrait.HeightMm = length;
    return paper;
  };
  papers.push_back(custom(257, 1000, 1500));  // below every window
  papers.push_back(custom(258, 1600, 2000));  // duplexes, too narrow to finish
  papers.push_back(custom(259, 2100, 2970));
  struct Case {
    INT paper, duplex, shift, staple;
  };
  // Paper 258, at 160 by 200 mm, passes the duplex window but fails those of shift and staple, so
  // each function has its own limits. Code 260 is not in the list, and an unknown custom paper is
  // refused everywhere.
  for (const Case& c : {Case{257, 0, 0, 0}, Case{258, 1, 0, 0}, Case{259, 1, 1, 1}, Case{260, 0, 0, 0}}) {
    auto record = DefaultRecord();
    record.PaperSettings.PaperCode = c.paper;
    EXPECT_EQ(DuplexAllowed(&record), c.duplex) << c.paper;
    EXPECT_EQ(ShiftAllowed(&record), c.shift) << c.paper;
    EXPECT_EQ(StapleAllowed(&record), c.staple) << c.paper;
  }
  // The list outlives this test; left filled, it would feed these sizes to later lookups.
  papers.clear();
}

TEST_F(SettingRulesTest, DefaultPaperFollowsTheMeasurementSystem) {
  auto record = DefaultRecord();
  EXPECT_EQ(DefaultPaper(&record), A4);
  // The setting is read again at each call, not kept from the first one: the same record yields
  // another paper right after the switch.
  SetMeasure(u"1");
  EXPECT_EQ(DefaultPaper(&record), Letter);
}

// Staple positions 1 and 2 are one point, and 3, 4 and 5 are two points at the upper, left and
// right edge. Punch positions 1, 2 and 3 are two holes at left, upper and right; 4, 5 and 6 are
// three holes in the same order.
TEST_F(SettingRulesTest, DefaultFinishingPositionsFollowTheBinding) {
  struct Case {
    INT side, staplePosition, stapleOn, expectedStaple;
    INT punchPosition, punchOn, expectedPunch;
  };
  // While a finishing step is on, its number of points or holes is kept and its edge follows the
  // binding. With side Right, staple 3 becomes 5 and punch 4 becomes 6. The lower edge has no
  // position of its own, so side Lower yields staple 1 and punch 2. While the punch is off, a
  // position that does not fit the paper is given up for a fallback.
  const Case cases[] = {
      {SideUpper, 2, 1, 2, 4, 1, 5},  // one point kept; three holes stay three
      {SideUpper, 4, 1, 3, 1, 1, 2}, {SideLeft, 2, 1, 1, 6, 1, 4},  {SideLeft, 5, 1, 4, 2, 1, 1},
      {SideRight, 1, 1, 2, 4, 1, 6}, {SideRight, 3, 1, 5, 1, 1, 3}, {SideLower, 3, 1, 1, 5, 1, 2},
      {SideUpper, 4, 0, 3, 4, 0, 1},  // off: 3 Holes(Upper) does not fit A4, the first fallback does
      {SideLeft, 1, 0, 1, 4, 0, 2},   // off: 3 Holes(Left) does not fit A4
  };
  for (const Case& c : cases) {
    auto record = DefaultRecord();
    record.LayoutSettings.BindingSide = c.side;
    SetFinishing(record.DestinationSettings.Staple, c.stapleOn, c.staplePosition);
    SetFinishing(record.DestinationSettings.Punch, c.punchOn, c.punchPosition);
    // Both functions only propose a position through their return value; writing it to the record
    // is the caller's part.
    EXPECT_EQ(DefaultStaplePosition(&record), c.expectedStaple) << "side " << c.side << " staple " << c.staplePosition;
    EXPECT_EQ(DefaultPunchPosition(&record), c.expectedPunch) << "side " << c.side << " punch " << c.punchPosition;
  }
}

// Rules run after each change in a page, so two things must hold for them: a null record is
// ignored, and a record that already obeys the rules comes back untouched. Otherwise one rule
// would disturb settings that another has just put right.
TEST_F(SettingRulesTest, NullRecordsAndConsistentRecords) {
  using Rule = INT (*)(RuleRecord);
  // OnCoverSheetChanged is kept out of the table because it answers 1 even for a consistent
  // record; it is checked by itself below. A new rule with the usual answer belongs in this list.
  const Rule rules[] = {ApplyInstalledOptions, OnPaperChanged,       OnOrientationChanged, OnFitToPaperChanged,
                        OnPaperSourceChanged,  OnPaperTypeChanged,   OnCombineChanged,     OnDuplexChanged,
                        OnBookletChanged,      OnBindingEdgeChanged, OnSortChanged,        OnCrissCrossChanged,
                        OnShiftChanged,        OnOutputTrayChanged,  OnStapleChanged,      OnPunchChanged};
  for (std::size_t i = 0; i < std::size(rules); ++i) {
    EXPECT_EQ(rules[i](nullptr), 0) << "rule " << i;
    auto record = DefaultRecord();
    // Taken before the call, so the byte comparison below also finds a change that the rule did
    // not report.
    const auto before = record;
    EXPECT_EQ(rules[i](&record), 0) << "rule " << i << " changed a consistent record";
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "rule " << i;
  }
  EXPECT_EQ(OnCoverSheetChanged(nullptr), 0);
  auto record = DefaultRecord();
  EXPECT_EQ(OnCoverSheetChanged(&record), 1);  // always reports a change
  // For a null record the helpers return a plain default: orientation 1 is portrait, and a staple
  // is refused. DefaultPaper answers 0, which is also the code of A4, so a caller cannot tell the
  // two apart.
  EXPECT_EQ(EffectiveOrientation(nullptr), 1);
  EXPECT_EQ(StapleAllowed(nullptr), 0);
  EXPECT_EQ(DefaultPaper(nullptr), 0);
  // The click handler's result is not examined here; the call itself must come back from a null
  // record.
  ApplyOptionClick(kOptionCassette2, true, nullptr);
}

// The booklet on Letter as OnBookletChanged leaves it on an A4 document.
void LetterBooklet(Record& r) {
  // A booklet depends on duplex: rules that turn duplex off, such as ApplyInstalledOptions without
  // a duplex unit, end the booklet with it.
  r.LayoutSettings.Duplex = 1;
  // Booklet holds the index from the booklet list, not a paper code: 1 stands for Letter, whose
  // code 3 goes into OutputPaper. The two fields must name the same paper, and OnPaperChanged
  // makes the index follow.
  r.LayoutSettings.Booklet = 1;
  // Layout 1 is 2-up, which puts two pages side by side on the sheet. Another N-up value ends the
  // booklet in OnCombineChanged.
  r.LayoutSettings.NupLayout = 1;
  r.PaperSettings.FitToPaper = 1;
  r.PaperSettings.OutputPaper = Letter;
  r.PaperSettings.UseOutputPaper = 1;
  // Zoom is in thousandths, and the division drops the rest: 279 mm of Letter over 297 mm of A4
  // gives 939. The height decides because Letter is wider than A4, and the smaller ratio has to be
  // used for the page to fit.
  r.PaperSettings.Zoom = 2790 * 1000 / 2970;
}

// Each case takes an option away from the fully equipped default record and leaves a setting that
// needs it. The rule must withdraw the setting and leave the option alone.
TEST_F(SettingRulesTest, ApplyInstalledOptions) {
  Check(ApplyInstalledOptions,
        {
            {"source on a missing cassette",
             [](Record& r) {
               // The two sources fall back differently: the paper source becomes Auto, the cover
               // source the bypass tray. Cassettes 4 and 5 stay installed here, and only the
               // source on cassette 3 is tested.
               r.DeviceOptions.Cassette3 = 0;
               r.PaperSettings.PaperSource = 3;
               r.PaperSettings.CoverSource = 3;
             },
             [](const Record& r) {
               return r.PaperSettings.PaperSource == Auto && r.PaperSettings.CoverSource == Bypass;
             }},
            {"source on a missing cabinet",
             [](Record& r) {
               r.DeviceOptions.LargeCapacityCabinet = 0;
               r.PaperSettings.PaperSource = Cabinet;
             },
             [](const Record& r) { return r.PaperSettings.PaperSource == Auto; }},
            {"no duplex unit",
             [](Record& r) {
               r.DeviceOptions.DuplexUnit = 0;
               // The booklet is set up complete with duplex, so the case shows that losing the
               // unit ends both and leaves no booklet without duplex.
               LetterBooklet(r);
             },
             [](const Record& r) { return r.LayoutSettings.Duplex == 0 && r.LayoutSettings.Booklet == 0; }},
            {"no finisher and no second tray",
             [](Record& r) {
               // The punch unit goes together with the finisher, since it cannot exist without
               // one. TwoBinTray is off by default, so nothing is left to serve output tray 1,
               // shift or the staple.
               r.DeviceOptions.Finisher = r.DeviceOptions.PunchUnit = 0;
               r.PaperSettings.OutputTray = 1;
               r.PaperSettings.Shift = 1;
               r.DestinationSettings.Staple.On = 1;
             },
             [](const Record& r) {
               return r.PaperSettings.OutputTray == 0 && r.PaperSettings.Shift == 0 &&
                      r.DestinationSettings.Staple.On == 0;
             }},
            {"a second tray keeps the output tray",
             [](Record& r) {
               r.DeviceOptions.Finisher = r.DeviceOptions.PunchUnit = 0;
               // The second bin alone is enough to keep output tray 1, and with nothing else to
               // correct the rule must answer 0.
               r.DeviceOptions.TwoBinTray = 1;
               r.PaperSettings.OutputTray = 1;
             },
             [](const Record& r) { return r.PaperSettings.OutputTray == 1; }, 0},
            {"a finisher ends criss-cross", [](Record& r) { r.PaperSettings.CrissCross = 1; },
             [](const Record& r) { return r.PaperSettings.CrissCross == 0; }},
            {"no punch unit",
             [](Record& r) {
               r.DeviceOptions.PunchUnit = 0;
               SetFinishing(r.DestinationSettings.Punch, 1, 4);
             },
             [](const Record& r) {
               // Three holes at the left do not fit A4, so position 4 is not kept for a later use.
               // The new position 2 is the one DefaultPunchPosition proposes for side Left while
               // the punch is off.
               return r.DestinationSettings.Punch.On == 0 && r.DestinationSettings.Punch.Position == 2;
             }},
        });
}

// The new paper wins: settings that cannot go with it are withdrawn, and the paper itself is not
// replaced. OnPaperSourceChanged solves the same conflict the other way round.
TEST_F(SettingRulesTest, OnPaperChanged) {
  Check(OnPaperChanged,
        {
            {"an output paper the booklet list lacks ends the booklet",
             [](Record& r) {
               LetterBooklet(r);
               // Postcard has booklet index 0, so the booklet has to end. FitToPaper is still on
               // from LetterBooklet, which keeps the output paper in use.
               r.PaperSettings.OutputPaper = Postcard;
             },
             [](const Record& r) {
               return r.LayoutSettings.Booklet == 0 && r.PaperSettings.UseOutputPaper == 1 &&
                      r.LayoutSettings.Duplex == 0;  // Postcard does not duplex
             }},
            {"a new document size keeps the booklet on its output paper",
             [](Record& r) {
               LetterBooklet(r);
               // Only the document size changes. The sheet is still Letter, so the booklet
               // survives and just the zoom is computed again.
               r.PaperSettings.PaperCode = Legal;
             },
             [](const Record& r) {
               // 2790000 / 3560 gives 783, well under the cap of 1000, so the cap does not act
               // here. The cap stands for a zoom that may shrink a page but not enlarge it.
               return r.LayoutSettings.Booklet == 1 && r.PaperSettings.Zoom == std::min(2790 * 1000 / 3560, 1000);
             }},
            {"the booklet index follows the output paper",
             [](Record& r) {
               LetterBooklet(r);
               // A4 is entry 6 of the booklet list. LetterBooklet left the index at 1, so the rule
               // has to bring it in line with OutputPaper.
               r.PaperSettings.OutputPaper = A4;
             },
             [](const Record& r) { return r.LayoutSettings.Booklet == 6; }},
            {"an output paper without fit ends N-up",
             [](Record& r) {
               // FitToPaper stays off here, and without it an output paper and N-up exclude each
               // other. The separator line goes as well, because it only has a meaning between
               // pages on one sheet.
               r.PaperSettings.OutputPaper = Letter;
               r.LayoutSettings.NupLayout = 1;
               r.LayoutSettings.SeparatorLine = 1;
             },
             [](const Record& r) {
               // The change did not set UseOutputPaper; the rule derives the flag from the
               // presence of an output paper.
               return r.LayoutSettings.NupLayout == 0 && r.LayoutSettings.SeparatorLine == 0 &&
                      r.PaperSettings.UseOutputPaper == 1;
             }},
            {"a custom document size ends N-up",
             [](Record& r) {
               // In this rule N-up gives way to the custom paper. In OnCombineChanged, where N-up
               // is the newer choice, the paper gives way instead.
               r.PaperSettings.PaperCode = 300;
               r.LayoutSettings.NupLayout = 3;
             },
             [](const Record& r) { return r.LayoutSettings.NupLayout == 0; }},
            {"a source that cannot feed the paper becomes Auto",
             [](Record& r) {
               // The capability table has 0 for Half Letter in the cassette column, so cassette 2
               // is given up in favour of Auto.
               r.PaperSettings.PaperCode = HalfLetter;
               r.PaperSettings.PaperSource = Cassette2;
             },
             [](const Record& r) { return r.PaperSettings.PaperSource == Auto; }},
            {"a cover sheet whose source cannot feed the paper ends",
             [](Record& r) {
               r.PaperSettings.PaperCode = HalfLetter;
               r.PaperSettings.CoverSheet = 1;
               // The cover sheet is ended, not moved to another source, and its source returns to
               // the bypass tray as the resting value.
               r.PaperSettings.CoverSource = Cassette1;
             },
             [](const Record& r) { return r.PaperSettings.CoverSheet == 0 && r.PaperSettings.CoverSource == Bypass; }},
            {"a stale output paper flag is cleared", [](Record& r) { r.PaperSettings.UseOutputPaper = 1; },
             [](const Record& r) { return r.PaperSettings.UseOutputPaper == 0; }},
            {"finishing the paper cannot take ends",
             [](Record& r) {
               r.PaperSettings.PaperCode = HalfLetter;
               // Both positions name edges of Half Letter, which takes neither. Criss-cross is on
               // at the same time, so one call must carry out three corrections that do not depend
               // on each other.
               SetFinishing(r.DestinationSettings.Staple, 1, 3);
               SetFinishing(r.DestinationSettings.Punch, 1, 1);
               r.PaperSettings.CrissCross = 1;
             },
             [](const Record& r) {
               return r.DestinationSettings.Staple.On == 0 && r.DestinationSettings.Punch.On == 0 &&
                      r.PaperSettings.CrissCross == 0;
             }},
        });
}

// Turning the page changes which sheet edge is which, so this rule looks at page order, binding
// and finishing. A plain landscape page needs none of that and must give 0.
TEST_F(SettingRulesTest, OnOrientationChanged) {
  Check(OnOrientationChanged,
        {
            {"2-up landscape takes the second page order",
             [](Record& r) {
               // Orientation and 2-up matter together: landscape alone changes nothing, as the
               // last case shows, and with 2-up it selects page order 1.
               r.PaperSettings.Orientation = Landscape;
               r.LayoutSettings.NupLayout = 1;
             },
             [](const Record& r) { return r.LayoutSettings.PageOrder == 1; }},
            {"a booklet's binding turns a quarter",
             [](Record& r) {
               LetterBooklet(r);
               r.PaperSettings.Orientation = Landscape;
               // The page order already has the value that landscape 2-up requires, so the binding
               // is what this case is left to prove.
               r.LayoutSettings.PageOrder = 1;
             },
             [](const Record& r) {
               // Side and position are written as a pair. The upper edge is 0 in one and 2 in the
               // other, and a rule that moved just one would leave the record contradicting
               // itself.
               return r.LayoutSettings.BindingPosition == PositionUpper && r.LayoutSettings.BindingSide == SideUpper;
             }},
            {"2 Points(Left) on portrait Legal ends",
             [](Record& r) {
               r.PaperSettings.PaperCode = Legal;
               // The left edge of portrait Legal is 14 inches long and does not take two points.
               // The staple is turned off and its position falls back to 1, a single point.
               SetFinishing(r.DestinationSettings.Staple, 1, 4);
             },
             [](const Record& r) {
               return r.DestinationSettings.Staple.On == 0 && r.DestinationSettings.Staple.Position == 1;
             }},
            {"a fitting page changes nothing", [](Record& r) { r.PaperSettings.Orientation = Landscape; },
             [](const Record&) { return true; }, 0},
        });
}

// FitToPaper decides whether Zoom is computed or fixed: on, it follows from document and output
// paper; off, it returns to 1000, which is full size.
TEST_F(SettingRulesTest, OnFitToPaperChanged) {
  Check(OnFitToPaperChanged,
        {
            {"fit on fits the paper onto the output paper",
             [](Record& r) {
               r.PaperSettings.FitToPaper = 1;
               // The width decides this time: 1480000 / 2100 gives 704, while the heights, 2100
               // over 2970, would give 707. The smaller ratio is taken so that both dimensions
               // fit.
               r.PaperSettings.OutputPaper = A5;
             },
             [](const Record& r) { return r.PaperSettings.Zoom == 1480 * 1000 / 2100; }},
            {"fit off drops the zoom and N-up with an output paper",
             [](Record& r) {
               // A leftover zoom of 700 must not survive once fit is off. The output paper is what
               // makes N-up end here; the next case has none and keeps it.
               r.PaperSettings.Zoom = 700;
               r.PaperSettings.OutputPaper = Letter;
               r.LayoutSettings.NupLayout = 3;
             },
             [](const Record& r) { return r.PaperSettings.Zoom == 1000 && r.LayoutSettings.NupLayout == 0; }},
            {"fit off keeps N-up without an output paper but ends the booklet",
             [](Record& r) {
               r.LayoutSettings.NupLayout = 1;
               // Booklet index 6 without fit is not a possible state, because a booklet needs its
               // pages scaled to the output paper. Plain 2-up has no such need and stays.
               r.LayoutSettings.Booklet = 6;
             },
             [](const Record& r) { return r.LayoutSettings.NupLayout == 1 && r.LayoutSettings.Booklet == 0; }},
        });
}

TEST_F(SettingRulesTest, OnPaperSourceChanged) {
  // Kept in a variable because the first change is used again after the switch to inches.
  const std::vector<RuleCase> cases = {
      {"Half Letter from a cassette gives way to the default paper",
       [](Record& r) {
         r.PaperSettings.PaperCode = HalfLetter;
         // The new source wins: cassette 2 stays and the paper is replaced. With the same two
         // values OnPaperChanged keeps Half Letter and resets the source to Auto.
         r.PaperSettings.PaperSource = Cassette2;
       },
       [](const Record& r) { return r.PaperSettings.PaperSource == Cassette2 && r.PaperSettings.PaperCode == A4; }},
      {"Half Letter from the bypass tray stays",
       [](Record& r) {
         r.PaperSettings.PaperCode = HalfLetter;
         // The bypass tray has a 1 for Half Letter in the capability table, so there is no
         // conflict and the answer is 0.
         r.PaperSettings.PaperSource = Bypass;
       },
       [](const Record& r) { return r.PaperSettings.PaperCode == HalfLetter; }, 0},
      {"a special medium cannot come from a cassette",
       [](Record& r) {
         r.PaperSettings.PaperType = 1;
         // Special media have 0 in the cassette column, and here the medium is the older choice,
         // so it becomes plain paper.
         r.PaperSettings.PaperSource = Cassette1;
       },
       [](const Record& r) { return r.PaperSettings.PaperType == 0; }},
      {"a chosen source ends criss-cross",
       [](Record& r) {
         r.PaperSettings.CrissCross = 1;
         // Criss-cross works with source Auto, so naming a definite cassette ends it.
         // OnCrissCrossChanged settles the same pair by setting the source to Auto.
         r.PaperSettings.PaperSource = Cassette1;
       },
       [](const Record& r) { return r.PaperSettings.CrissCross == 0; }},
  };
  Check(OnPaperSourceChanged, cases);
  // Switched after the metric cases have run, since those expect A4 as the replacement.
  SetMeasure(u"1");
  Check(OnPaperSourceChanged, {{"in inches the default paper is Letter", cases[0].change,
                                [](const Record& r) { return r.PaperSettings.PaperCode == Letter; }}});
}

// The medium wins over what it cannot pass through: source, cover, duplex, finishing and second
// tray all give way to it.
TEST_F(SettingRulesTest, OnPaperTypeChanged) {
  Check(OnPaperTypeChanged, {
                                {"a special medium ends the cassette, cover, duplex and finishing",
                                 [](Record& r) {
                                   r.PaperSettings.PaperType = 1;
                                   // Five conflicting settings are made at once, so the case fails
                                   // if the rule stops after its first correction.
                                   r.PaperSettings.PaperSource = Cassette1;
                                   r.PaperSettings.CoverSheet = 1;
                                   r.LayoutSettings.Duplex = 1;
                                   SetFinishing(r.DestinationSettings.Punch, 1, 1);
                                   SetFinishing(r.DestinationSettings.Staple, 1, 1);
                                 },
                                 [](const Record& r) {
                                   return r.PaperSettings.PaperSource == Auto && r.PaperSettings.CoverSheet == 0 &&
                                          r.LayoutSettings.Duplex == 0 && r.DestinationSettings.Punch.On == 0 &&
                                          r.DestinationSettings.Staple.On == 0;
                                 }},
                                {"a special medium leaves the second tray of a 2-bin tray",
                                 [](Record& r) {
                                   // The tray refuses the medium when the output tray belongs to a
                                   // 2-bin unit, so the option has to be set along with tray 1.
                                   // The tray gives way here; in OnOutputTrayChanged the medium
                                   // does.
                                   r.DeviceOptions.TwoBinTray = 1;
                                   r.PaperSettings.OutputTray = 1;
                                   r.PaperSettings.PaperType = 3;
                                 },
                                 [](const Record& r) { return r.PaperSettings.OutputTray == 0; }},
                                {"plain paper changes nothing", [](Record&) {}, [](const Record&) { return true; }, 0},
                            });
}

// This rule answers 1 whatever it finds, so the answer says nothing about a change, and each case
// leaves the expected value at 1.
TEST_F(SettingRulesTest, OnCoverSheetChanged) {
  Check(OnCoverSheetChanged,
        {
            {"a cover sheet ends booklet, N-up and criss-cross",
             [](Record& r) {
               // LetterBooklet brings the booklet and its 2-up, so both have to go; leaving 2-up
               // behind would keep half of the booklet's layout.
               LetterBooklet(r);
               r.PaperSettings.CrissCross = 1;
               r.PaperSettings.CoverSheet = 1;
             },
             [](const Record& r) {
               return r.LayoutSettings.Booklet == 0 && r.LayoutSettings.NupLayout == 0 &&
                      r.PaperSettings.CrissCross == 0 && r.PaperSettings.CoverSheet == 1;
             }},
            {"a cover source that cannot feed the paper changes the paper without the paper rule",
             [](Record& r) {
               r.PaperSettings.PaperCode = HalfLetter;
               // No output paper is set, so this flag is stale, and OnPaperChanged would clear it.
               // That it is still 1 afterwards shows that the paper was replaced directly and the
               // paper rule did not run.
               r.PaperSettings.UseOutputPaper = 1;
               r.PaperSettings.CoverSheet = 1;
               r.PaperSettings.CoverSource = Cassette1;
             },
             [](const Record& r) { return r.PaperSettings.PaperCode == A4 && r.PaperSettings.UseOutputPaper == 1; }},
            {"no cover sheet takes the bypass tray back", [](Record& r) { r.PaperSettings.CoverSource = Cassette1; },
             [](const Record& r) { return r.PaperSettings.CoverSource == Bypass; }},
            {"reports a change even when there is none", [](Record&) {}, [](const Record&) { return true; }},
        });
}

// N-up is the newer choice here, so the cover sheet, the custom paper and a booklet that needs
// 2-up give way to it.
TEST_F(SettingRulesTest, OnCombineChanged) {
  Check(OnCombineChanged, {
                              {"2-up landscape takes the second page order",
                               [](Record& r) {
                                 r.PaperSettings.Orientation = Landscape;
                                 r.LayoutSettings.NupLayout = 1;
                               },
                               [](const Record& r) { return r.LayoutSettings.PageOrder == 1; }},
                              {"N-up ends the cover sheet and the zoom",
                               [](Record& r) {
                                 r.PaperSettings.CoverSheet = 1;
                                 r.PaperSettings.Zoom = 500;
                                 // Without FitToPaper an output paper cannot stand beside N-up.
                                 // OnPaperChanged ends N-up for this pair, while this rule drops
                                 // the output paper and the zoom that went with it.
                                 r.PaperSettings.OutputPaper = Letter;
                                 r.LayoutSettings.NupLayout = 3;
                               },
                               [](const Record& r) {
                                 // An OutputPaper of -1 means none. It cannot be 0, which is the
                                 // code of A4.
                                 return r.PaperSettings.CoverSheet == 0 && r.PaperSettings.Zoom == 1000 &&
                                        r.PaperSettings.OutputPaper == -1;
                               }},
                              {"N-up replaces a custom paper",
                               [](Record& r) {
                                 // A custom size does not go with N-up, so the default paper takes
                                 // its place, A4 in metric units.
                                 r.PaperSettings.PaperCode = 300;
                                 r.LayoutSettings.NupLayout = 1;
                               },
                               [](const Record& r) { return r.PaperSettings.PaperCode == A4; }},
                              {"4-up ends the booklet",
                               [](Record& r) {
                                 LetterBooklet(r);
                                 // Layout 3 is 4-up. A booklet sheet carries two pages on a side,
                                 // so the booklet cannot stay.
                                 r.LayoutSettings.NupLayout = 3;
                               },
                               [](const Record& r) { return r.LayoutSettings.Booklet == 0; }},
                              {"no N-up ends the separator line", [](Record& r) { r.LayoutSettings.SeparatorLine = 1; },
                               [](const Record& r) { return r.LayoutSettings.SeparatorLine == 0; }},
                              {"2-up turns the sheet, and 3 Holes(Left) no longer fits",
                               [](Record& r) {
                                 // Letter is chosen because its 11-inch left edge does take three
                                 // holes in portrait. With 2-up the sheet lies sideways, the left
                                 // edge is 8.5 inches, and the punch has to end.
                                 r.PaperSettings.PaperCode = Letter;
                                 r.LayoutSettings.NupLayout = 1;
                                 SetFinishing(r.DestinationSettings.Punch, 1, 4);
                               },
                               [](const Record& r) { return r.DestinationSettings.Punch.On == 0; }},
                          });
}

// Duplex is the newer choice, so sorting, paper and medium adapt to it. Turning it off matters
// too, because a booklet cannot exist without it.
TEST_F(SettingRulesTest, OnDuplexChanged) {
  Check(OnDuplexChanged, {
                             {"duplex sorts copies",
                              [](Record& r) {
                                // Sort has to be on for several copies with duplex. OnSortChanged
                                // keeps the same bond from the other side: without sort, several
                                // copies lose duplex.
                                r.PaperSettings.Copies = 2;
                                r.LayoutSettings.Duplex = 1;
                              },
                              [](const Record& r) { return r.PaperSettings.Sort == 1; }},
                             {"duplex replaces Postcard",
                              [](Record& r) {
                                // Postcard does not duplex, and the rule replaces the paper and
                                // not the duplex setting the page has just made.
                                r.PaperSettings.PaperCode = Postcard;
                                r.LayoutSettings.Duplex = 1;
                              },
                              [](const Record& r) { return r.PaperSettings.PaperCode == A4; }},
                             {"duplex takes plain paper",
                              [](Record& r) {
                                // Special media have no duplex, so the type returns to 0, plain
                                // paper.
                                r.PaperSettings.PaperType = 3;
                                r.LayoutSettings.Duplex = 1;
                              },
                              [](const Record& r) { return r.PaperSettings.PaperType == 0; }},
                             {"no duplex ends the booklet", [](Record& r) { r.LayoutSettings.Booklet = 6; },
                              [](const Record& r) { return r.LayoutSettings.Booklet == 0; }},
                         });
}

// Choosing a booklet index sets a whole group of fields. The page writes duplex and the index, and
// the rule adds 2-up, fit, output paper and zoom and takes away what cannot go with them.
TEST_F(SettingRulesTest, OnBookletChanged) {
  Check(OnBookletChanged, {
                              {"Booklet on Letter: 2-up, fit, output paper Letter, no finishing, no cover",
                               [](Record& r) {
                                 r.LayoutSettings.Duplex = 1;
                                 r.LayoutSettings.Booklet = 1;
                                 r.PaperSettings.CoverSheet = 1;
                                 SetFinishing(r.DestinationSettings.Staple, 1, 1);
                                 SetFinishing(r.DestinationSettings.Punch, 1, 1);
                               },
                               [](const Record& r) {
                                 // The expectation starts as a copy of the result and then
                                 // overwrites the fields the rule is responsible for, so the
                                 // comparison fails if one of those is wrong. Fields not
                                 // overwritten are equal by construction and are not tested here.
                                 Record expected = r;
                                 LetterBooklet(expected);
                                 expected.PaperSettings.CoverSheet = 0;
                                 // Both finishing steps are turned off but keep position 1: the
                                 // rule ends their use and does not choose a new place for them.
                                 SetFinishing(expected.DestinationSettings.Staple, 0, 1);
                                 SetFinishing(expected.DestinationSettings.Punch, 0, 1);
                                 return std::memcmp(&expected, &r, sizeof r) == 0;
                               }},
                              {"a landscape booklet turns its binding",
                               [](Record& r) {
                                 r.LayoutSettings.Duplex = 1;
                                 // Index 6 is A4, the document's own paper, so this case is about
                                 // direction and not about a change of size.
                                 r.LayoutSettings.Booklet = 6;
                                 r.PaperSettings.Orientation = Landscape;
                               },
                               [](const Record& r) {
                                 // Binding position and page order both depend on orientation, and
                                 // the rule has to set them because no orientation change follows
                                 // to do it.
                                 return r.LayoutSettings.BindingPosition == PositionUpper &&
                                        r.LayoutSettings.PageOrder == 1;
                               }},
                              {"no booklet changes nothing", [](Record& r) { r.PaperSettings.CoverSheet = 1; },
                               [](const Record& r) { return r.PaperSettings.CoverSheet == 1; }, 0},
                          });
}

// The binding side leads: the position field is derived from it, finishing moves to the new edge,
// and where the edge cannot be served either the finishing or the paper changes.
TEST_F(SettingRulesTest, OnBindingEdgeChanged) {
  Check(
      OnBindingEdgeChanged,
      {
          {"binding Lower ends staple and punch",
           [](Record& r) {
             SetFinishing(r.DestinationSettings.Staple, 1, 4);
             SetFinishing(r.DestinationSettings.Punch, 1, 1);
             // No staple or punch position lies on the lower edge, so there is nowhere to move
             // them and both end. Position 3 is the lower edge in the other numbering.
             r.LayoutSettings.BindingSide = SideLower;
           },
           [](const Record& r) {
             return r.DestinationSettings.Staple.On == 0 && r.DestinationSettings.Punch.On == 0 &&
                    r.LayoutSettings.BindingPosition == 3;
           }},
          {"binding Upper moves 2 Points(Left) to 2 Points(Upper)",
           [](Record& r) {
             // Two points stay two points while the edge changes: position 4 at the left becomes 3
             // at the top, as DefaultStaplePosition proposes.
             SetFinishing(r.DestinationSettings.Staple, 1, 4);
             r.LayoutSettings.BindingSide = SideUpper;
           },
           [](const Record& r) {
             return r.LayoutSettings.BindingPosition == PositionUpper && r.DestinationSettings.Staple.Position == 3;
           }},
          {"a booklet bound at the top turns to landscape",
           [](Record& r) {
             LetterBooklet(r);
             // A booklet folds down the middle, so its binding edge and its orientation are tied.
             // Moving the edge to the top therefore turns the page to landscape, and the 2-up page
             // order follows.
             r.LayoutSettings.BindingSide = SideUpper;
           },
           [](const Record& r) { return r.PaperSettings.Orientation == Landscape && r.LayoutSettings.PageOrder == 1; }},
          {"3 Holes(Right) on A4 takes Letter",
           [](Record& r) {
             // Three holes stay three and move from the left to the right edge, 4 to 6. The 297 mm
             // edge of A4 does not take them, so the paper changes to Letter with its 11-inch
             // edge.
             SetFinishing(r.DestinationSettings.Punch, 1, 4);
             r.LayoutSettings.BindingSide = SideRight;
           },
           [](const Record& r) {
             return r.DestinationSettings.Punch.Position == 6 && r.PaperSettings.PaperCode == Letter;
           }},
      });
}

// Sort is off in the default record, so a case that does not mention it tests the state after
// sorting was turned off.
TEST_F(SettingRulesTest, OnSortChanged) {
  Check(OnSortChanged, {
                           {"no sort ends duplex of several copies and the staple",
                            [](Record& r) {
                              // The number of copies matters: with one copy there is nothing to
                              // sort and duplex may stay, as the next case shows.
                              r.PaperSettings.Copies = 3;
                              LetterBooklet(r);
                              SetFinishing(r.DestinationSettings.Staple, 1, 1);
                            },
                            [](const Record& r) {
                              // Duplex and booklet fall together, and the staple falls because
                              // stapling needs sorted sets; OnStapleChanged turns sort on for the
                              // same reason.
                              return r.LayoutSettings.Duplex == 0 && r.LayoutSettings.Booklet == 0 &&
                                     r.DestinationSettings.Staple.On == 0;
                            }},
                           {"one copy keeps duplex", [](Record& r) { r.LayoutSettings.Duplex = 1; },
                            [](const Record& r) { return r.LayoutSettings.Duplex == 1; }, 0},
                           {"sort on changes nothing",
                            [](Record& r) {
                              r.PaperSettings.Sort = 1;
                              // With sort on the staple is possible, so this case guards against a
                              // rule that ends it regardless of the setting.
                              SetFinishing(r.DestinationSettings.Staple, 1, 1);
                            },
                            [](const Record& r) { return r.DestinationSettings.Staple.On == 1; }, 0},
                       });
}

// Criss-cross needs a free choice of source and plain sheets in one stack, so five settings that
// stand against it are given up when it is turned on.
TEST_F(SettingRulesTest, OnCrissCrossChanged) {
  Check(OnCrissCrossChanged, {
                                 {"criss-cross takes Auto, plain paper, no shift, no cover",
                                  [](Record& r) {
                                    r.PaperSettings.CrissCross = 1;
                                    r.PaperSettings.PaperSource = Cassette1;
                                    r.PaperSettings.PaperType = 1;
                                    // Shift and criss-cross exclude each other and the newer one
                                    // wins: here shift goes, while in OnShiftChanged criss-cross
                                    // does.
                                    r.PaperSettings.Shift = 1;
                                    r.PaperSettings.CoverSheet = 1;
                                  },
                                  [](const Record& r) {
                                    return r.PaperSettings.PaperSource == Auto && r.PaperSettings.PaperType == 0 &&
                                           r.PaperSettings.Shift == 0 && r.PaperSettings.CoverSheet == 0;
                                  }},
                                 {"criss-cross replaces Legal",
                                  [](Record& r) {
                                    r.PaperSettings.CrissCross = 1;
                                    // Legal cannot be laid crosswise, so the rule replaces it with
                                    // the default paper and keeps criss-cross.
                                    r.PaperSettings.PaperCode = Legal;
                                  },
                                  [](const Record& r) { return r.PaperSettings.PaperCode == A4; }},
                             });
}

// Shift is the newer choice and ends criss-cross and stapling. A paper that cannot be shifted is
// replaced rather than the setting refused.
TEST_F(SettingRulesTest, OnShiftChanged) {
  Check(OnShiftChanged,
        {
            {"shift ends criss-cross and the staple",
             [](Record& r) {
               r.PaperSettings.Shift = 1;
               r.PaperSettings.CrissCross = 1;
               // Staple and shift exclude each other in both directions: OnStapleChanged clears
               // shift, this rule clears the staple.
               SetFinishing(r.DestinationSettings.Staple, 1, 1);
             },
             [](const Record& r) { return r.PaperSettings.CrissCross == 0 && r.DestinationSettings.Staple.On == 0; }},
            {"shift replaces Postcard",
             [](Record& r) {
               r.PaperSettings.Shift = 1;
               // Postcard has no shift in the printer table, so the default paper takes its place.
               r.PaperSettings.PaperCode = Postcard;
             },
             [](const Record& r) { return r.PaperSettings.PaperCode == A4; }},
        });
}

// The chosen tray stays and the medium or the paper adapts to it.
TEST_F(SettingRulesTest, OnOutputTrayChanged) {
  Check(OnOutputTrayChanged, {
                                 {"the second tray of a 2-bin tray refuses special media",
                                  [](Record& r) {
                                    r.DeviceOptions.TwoBinTray = 1;
                                    // The same three values appear in OnPaperTypeChanged, where
                                    // the tray goes back to 0. Which setting survives depends on
                                    // which rule is called, so a page must call the rule of the
                                    // field it changed.
                                    r.PaperSettings.PaperType = 3;
                                    r.PaperSettings.OutputTray = 1;
                                  },
                                  [](const Record& r) { return r.PaperSettings.PaperType == 0; }},
                                 {"a paper without a row is replaced",
                                  [](Record& r) {
                                    // 11x17 has no row in the printer table, and a paper without a
                                    // row is refused for whatever it is asked, including this
                                    // tray.
                                    r.PaperSettings.PaperCode = Tabloid;
                                    r.PaperSettings.OutputTray = 1;
                                  },
                                  [](const Record& r) { return r.PaperSettings.PaperCode == A4; }},
                             });
}

// The staple position names an edge, so this rule moves the binding to the staple, the opposite of
// OnBindingEdgeChanged, and then adapts paper, medium, shift, sort and punch.
TEST_F(SettingRulesTest, OnStapleChanged) {
  Check(OnStapleChanged, {
                             {"2 Points(Upper) on Half Letter binds at the top and takes the default paper",
                              [](Record& r) {
                                // Half Letter, a special medium and shift all stand against this
                                // staple, so the case checks that it survives while the three
                                // others are corrected in one call.
                                r.PaperSettings.PaperCode = HalfLetter;
                                r.PaperSettings.PaperType = 1;
                                r.PaperSettings.Shift = 1;
                                SetFinishing(r.DestinationSettings.Staple, 1, 3);
                              },
                              [](const Record& r) {
                                // The binding follows the position: 3 is two points at the top,
                                // hence side 0 and position 2. Sort is turned on because sets have
                                // to be sorted to be stapled.
                                return r.LayoutSettings.BindingSide == SideUpper &&
                                       r.LayoutSettings.BindingPosition == PositionUpper &&
                                       r.PaperSettings.PaperCode == A4 && r.PaperSettings.PaperType == 0 &&
                                       r.PaperSettings.Shift == 0 && r.PaperSettings.Sort == 1 &&
                                       r.DestinationSettings.Staple.On == 1;
                              }},
                             {"1 Point(Upper Right) with binding Lower binds at the top",
                              [](Record& r) {
                                // A single point at the upper right could belong to the top or the
                                // right edge, but not to the lower one, so the rule picks the top.
                                r.LayoutSettings.BindingSide = SideLower;
                                SetFinishing(r.DestinationSettings.Staple, 1, 2);
                              },
                              [](const Record& r) { return r.LayoutSettings.BindingSide == SideUpper; }},
                             {"2 Points(Left) on portrait Letter stays",
                              [](Record& r) {
                                // The paper fits and stays, yet the rule still answers 1, because
                                // it turns sort on.
                                r.PaperSettings.PaperCode = Letter;
                                SetFinishing(r.DestinationSettings.Staple, 1, 4);
                              },
                              [](const Record& r) {
                                return r.PaperSettings.PaperCode == Letter &&
                                       r.LayoutSettings.BindingSide == SideLeft && r.PaperSettings.Sort == 1;
                              }},
                             {"a punch the new edge refuses becomes two holes there, off",
                              [](Record& r) {
                                // The staple moves the binding to the right. Three holes there
                                // would be position 6, which A4 refuses, so the punch gets
                                // position 3, two holes at the right, and is turned off.
                                SetFinishing(r.DestinationSettings.Punch, 1, 4);
                                SetFinishing(r.DestinationSettings.Staple, 1, 5);
                              },
                              [](const Record& r) {
                                // The position is corrected even though the punch ends, so that
                                // turning it on again starts from a place that fits the new edge.
                                return r.LayoutSettings.BindingSide == SideRight &&
                                       r.DestinationSettings.Punch.Position == 3 && r.DestinationSettings.Punch.On == 0;
                              }},
                             {"no staple changes nothing", [](Record&) {}, [](const Record&) { return true; }, 0},
                         });
}

// A punch leads here as a staple does in OnStapleChanged: the binding moves to its edge and the
// other settings adapt.
TEST_F(SettingRulesTest, OnPunchChanged) {
  Check(OnPunchChanged,
        {
            {"3 Holes(Left) on A4 takes portrait Letter through the paper rule",
             [](Record& r) {
               r.PaperSettings.UseOutputPaper = 1;  // stale: the paper rule clears it
               SetFinishing(r.DestinationSettings.Punch, 1, 4);
             },
             [](const Record& r) {
               // Three holes need an 11-inch left edge, which portrait Letter has and A4 lacks.
               // The punch stays on and the paper changes, where ApplyInstalledOptions would turn
               // the punch off.
               return r.PaperSettings.PaperCode == Letter && r.PaperSettings.Orientation == Portrait &&
                      r.PaperSettings.UseOutputPaper == 0 && r.DestinationSettings.Punch.On == 1;
             }},
            {"2 Holes(Right) binds at the right and moves the staple",
             [](Record& r) {
               SetFinishing(r.DestinationSettings.Punch, 1, 3);
               // The staple starts at the left while the punch is at the right. Both must share
               // the binding edge, so two points move from position 4 to 5 and stay on.
               SetFinishing(r.DestinationSettings.Staple, 1, 4);
             },
             [](const Record& r) {
               return r.LayoutSettings.BindingSide == SideRight && r.DestinationSettings.Staple.Position == 5 &&
                      r.DestinationSettings.Staple.On == 1;
             }},
            {"punch ends a booklet and special media",
             [](Record& r) {
               // LetterBooklet is combined with a punch because OnBookletChanged removes the punch
               // for this pair; here the punch is the newer choice and the booklet goes.
               LetterBooklet(r);
               r.PaperSettings.PaperType = 1;
               SetFinishing(r.DestinationSettings.Punch, 1, 1);
             },
             [](const Record& r) { return r.LayoutSettings.Booklet == 0 && r.PaperSettings.PaperType == 0; }},
            {"no punch changes nothing", [](Record&) {}, [](const Record&) { return true; }, 0},
        });
}

// A click sets or clears one option and then adds what it needs and removes what it excludes. The
// cases give the nine options before and after, so a side effect on another option shows as well.
TEST_F(SettingRulesTest, OptionClicksKeepTheOptionsPossible) {
  struct Options {
    // The order fixes the meaning of the nine numbers in the table below; moving a member here
    // would silently change the cases.
    INT c2, c3, c4, c5, cabinet, duplex, twoBin, finisher, punch;
  };
  struct Case {
    INT control;
    bool checked;
    Options before, after;
  };
  // Cassettes stack: checking 4 also installs 2 and 3, and clearing 2 removes 3 to 5. Cassettes 3
  // to 5 and the cabinet exclude each other, though the cabinet keeps cassette 2 and its Box2 form
  // also cassette 3. The 2-bin tray and the finisher exclude each other, and the punch unit brings
  // the finisher and leaves with it. An unknown control number changes nothing.
  const Case cases[] = {
      {kOptionCassette2, false, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {kOptionCassette3, true, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {kOptionCassette3, false, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {kOptionCassette4, true, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
      {kOptionCassette4, false, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {kOptionCassette5, true, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {kOptionLargeCapacityCabinet, true, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
      {kOptionLargeCapacityCabinetBox2, true, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 0, 0, 0, 0}},
      {kOptionDuplexUnit, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {kOptionTwoBinTray, true, {0, 0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {kOptionFinisher, true, {0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {kOptionFinisher, false, {0, 0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {kOptionPunchUnit, true, {0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {1399, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Writes all nine options, so nothing from the fully equipped default record leaks into a case.
  const auto set = [](driverrecord::DeviceOptions& o, const Options& v) {
    o.Cassette2 = v.c2, o.Cassette3 = v.c3, o.Cassette4 = v.c4, o.Cassette5 = v.c5;
    o.LargeCapacityCabinet = v.cabinet, o.DuplexUnit = v.duplex, o.TwoBinTray = v.twoBin;
    o.Finisher = v.finisher, o.PunchUnit = v.punch;
  };
  for (const Case& c : cases) {
    auto record = DefaultRecord();
    set(record.DeviceOptions, c.before);
    ApplyOptionClick(c.control, c.checked, &record);
    // Copied after the click so that fields outside the nine options are equal in the comparison,
    // which then rests on the nine values written next.
    driverrecord::DeviceOptions expected = record.DeviceOptions;
    set(expected, c.after);
    EXPECT_EQ(std::memcmp(&record.DeviceOptions, &expected, sizeof expected), 0)
        << "control " << c.control << (c.checked ? " checked" : " cleared");
  }
}

// The default record has everything installed, so this shows what is taken away when the model
// does not offer it.
TEST_F(SettingRulesTest, ModelOptionsDropWhatTheModelLacks) {
  struct Case {
    // The four flags are in the order cassette 2, cassette 3, cassette 4, cabinet, the order in
    // which the failure message prints them.
    OfferedOptions offered;
    INT c2, c3, c4, cabinet;
  };
  // An offered cassette keeps those it stands on: with just cassette 3 offered, 2 and 3 both stay,
  // and with 2 and 4 offered, 3 stays too.
  const Case cases[] = {
      {{false, false, false, false}, 0, 0, 0, 0},
      {{false, true, false, false}, 1, 1, 0, 0},
      {{true, false, true, false}, 1, 1, 1, 0},
      {{true, true, true, true}, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    auto record = DefaultRecord();
    ApplyModelOptions(c.offered, &record);
    const auto& o = record.DeviceOptions;
    // The four options are compared as one list, so a failure prints them side by side.
    EXPECT_EQ((std::vector<INT>{o.Cassette2, o.Cassette3, o.Cassette4, o.LargeCapacityCabinet}),
              (std::vector<INT>{c.c2, c.c3, c.c4, c.cabinet}))
        << c.offered.Cassette2 << c.offered.Cassette3 << c.offered.Cassette4 << c.offered.LargeCapacityCabinet;
    EXPECT_EQ(o.Cassette5, 1);  // other options stay
  }
}

TEST_F(SettingRulesTest, FaxRecordsUseTheFaxTables) {
  // The record type does not select the tables; the build does. It has to be switched before the
  // first rule is called on the fax record.
  SelectBuild(UiBuild::Fax);
  // The fax record is a different type, yet the same rule functions accept a pointer to it.
  driverrecord::fax::PrinterData record;
  driverrecord::InitDefaultPrinterData(record, false);
  record.PaperSettings.PaperCode = Executive;
  record.PaperSettings.PaperSource = Cassette1;
  EXPECT_EQ(OnPaperSourceChanged(&record), 0);  // the fax build feeds Executive from a cassette
  // Half Letter cannot be fed from a cassette in this build either, so the source stays and the
  // paper becomes A4, as in the printer build.
  record.PaperSettings.PaperCode = HalfLetter;
  EXPECT_EQ(OnPaperSourceChanged(&record), 1);
  EXPECT_EQ(record.PaperSettings.PaperCode, A4);
  // With duplex on, a missing duplex setting cannot be the reason why the booklet ends.
  record.LayoutSettings.Duplex = 1;
  record.LayoutSettings.Booklet = 6;  // the fax build offers no booklet
  EXPECT_EQ(OnPaperChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.Booklet, 0);
}

}  // namespace
