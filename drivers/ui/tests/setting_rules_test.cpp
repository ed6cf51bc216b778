// The setting rules on plain records: the capability tables, the predicates, each rule's
// corrections and the installed-option rules, in both builds.
#include "qx71xpui/setting_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "build_column.h"
#include "driverrecord/settings.h"
#include "ui_state.h"
#include "ui_queue.h"

using namespace qx71xpui;

namespace {

constexpr INT A4 = 0, A5 = 1, Letter = 3, Legal = 4, Postcard = 10, Tabloid = 11, HalfLetter = 12, Executive = 13;
constexpr INT Portrait = 1, Landscape = 2;
constexpr INT Auto = 0, Cassette1 = 1, Cassette2 = 2, Bypass = 6, Cabinet = 7;
constexpr INT SideUpper = 0, SideLeft = 1, SideRight = 2, SideLower = 3;
constexpr INT PositionLeft = 0, PositionUpper = 2;

void SetFinishing(driverrecord::FinishingBlock& block, INT on, INT position) {
  block.On = on;
  block.Position = position;
}

class SettingRulesTest : public ui_testing::UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SelectBuild(UiBuild::Printer);
    SetMeasure(u"0");
  }
  void TearDown() override {
    SelectBuild(UiBuild::Printer);
    UiQueueTest::TearDown();
  }

  // The default A4 record with every option installed.
  static driverrecord::PrinterData Record() {
    driverrecord::PrinterData record;
    driverrecord::InitDefaultPrinterData(record, u"missing.ini", false);
    auto& options = record.DeviceOptions;
    options.Cassette2 = options.Cassette3 = options.Cassette4 = options.Cassette5 = 1;
    options.LargeCapacityCabinet = options.DuplexUnit = options.Finisher = options.PunchUnit = 1;
    return record;
  }
};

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
    SelectBuild(c.build);
    EXPECT_EQ(GetPaperCapability(c.paper, c.column), c.expected)
        << (c.build == UiBuild::Fax ? "fax " : "printer ") << c.paper << " column " << c.column;
  }
  // Special media: bypass and Auto only, no duplex, no second tray, shift allowed.
  for (INT type : {1, 2, 3}) {
    std::string flags;
    for (INT column = 1; column <= 10; ++column) flags += char('0' + GetMediaCapability(type, column));
    EXPECT_EQ(flags, "1100010110") << "type " << type;
  }
  EXPECT_EQ(GetMediaCapability(0, 10), 1);
  EXPECT_EQ(GetMediaCapability(4, 1), 0);
  EXPECT_EQ(GetMediaCapability(0, 11), 0);
}

TEST_F(SettingRulesTest, SourceColumnsBookletIndexesAndClamping) {
  const INT columns[][2] = {{Bypass, 1}, {Auto, 2}, {Cassette1, 3}, {5, 3}, {Cabinet, 4}, {8, 2}, {-1, 2}};
  for (const auto& c : columns) EXPECT_EQ(SourceColumn(c[0]), c[1]) << "source " << c[0];

  const INT papers[] = {3, 12, 4, 11, 6, 0, 1, 2, 8, 9, 14, 13, 18, 19, 20, 21};
  for (INT index = 1; index <= 16; ++index) {
    EXPECT_EQ(BookletIndexToPaper(index), papers[index - 1]) << index;
    EXPECT_EQ(PaperToBookletIndex(papers[index - 1]), index) << index;
  }
  EXPECT_EQ(BookletIndexToPaper(0), -1);
  EXPECT_EQ(BookletIndexToPaper(17), -1);
  EXPECT_EQ(PaperToBookletIndex(Postcard), 0);

  struct Clamp {
    INT value, a, b, result, inside;
  };
  for (const Clamp& c : {Clamp{5, 1, 10, 5, 1}, Clamp{0, 10, 1, 1, 0}, Clamp{11, 10, 1, 10, 0}, Clamp{1, 1, 1, 1, 1}}) {
    INT value = c.value;
    EXPECT_EQ(ClampToRange(&value, c.a, c.b), c.inside) << c.value;
    EXPECT_EQ(value, c.result) << c.value;
  }
}

TEST_F(SettingRulesTest, FinishingPredicatesFollowPaperAndOrientation) {
  struct Case {
    const char* what;
    INT paper, orientation, nup, staple, punch;
    INT stapleAllowed, punchAllowed;
  };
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
    auto record = Record();
    record.PaperSettings.PaperCode = c.paper;
    record.PaperSettings.Orientation = c.orientation;
    record.LayoutSettings.NupLayout = c.nup;
    record.DestinationSettings.Staple.Position = c.staple;
    record.DestinationSettings.Punch.Position = c.punch;
    EXPECT_EQ(StapleAllowed(&record), c.stapleAllowed) << c.what;
    EXPECT_EQ(PunchAllowed(&record), c.punchAllowed) << c.what;
  }
}

TEST_F(SettingRulesTest, DuplexAndSourcePredicates) {
  auto record = Record();
  record.PaperSettings.PaperCode = Legal;
  record.LayoutSettings.Duplex = 1;
  record.PaperSettings.PaperSource = Cassette1;
  EXPECT_EQ(SourceAcceptsPaper(&record), 1);  // Legal duplexes from a cassette (flag 17)
  record.PaperSettings.PaperCode = A5;
  EXPECT_EQ(SourceAcceptsPaper(&record), 0);  // A5 does not
  EXPECT_EQ(DuplexAllowed(&record), 0);
  record.PaperSettings.PaperSource = Bypass;
  EXPECT_EQ(SourceAcceptsPaper(&record), 1);
  EXPECT_EQ(DuplexAllowed(&record), 1);
  record.PaperSettings.Shift = 1;
  EXPECT_EQ(DuplexAllowed(&record), 0);  // A5 refuses duplex while shifting
  EXPECT_EQ(ShiftAllowed(&record), 0);   // and shift while duplexing
  record.PaperSettings.CoverSource = Cabinet;
  EXPECT_EQ(CoverSourceAcceptsPaper(&record), 0);

  // The output paper counts only while it is in use.
  record.PaperSettings.OutputPaper = Letter;
  EXPECT_EQ(EffectivePaper(&record), A5);
  record.PaperSettings.UseOutputPaper = 1;
  EXPECT_EQ(EffectivePaper(&record), Letter);
}

TEST_F(SettingRulesTest, CustomPapersNeedTheirSizeWindow) {
  auto& papers = WorkingPapers();
  papers.assign(driverrecord::kMasterPaperTable, driverrecord::kMasterPaperTable + 13);
  const auto custom = [](SHORT id, SHORT width, SHORT length) {
    driverrecord::PaperTable paper = driverrecord::kMasterPaperTable[13];
    paper.Code = paper.DevmodeSize = id;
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
  for (const Case& c : {Case{257, 0, 0, 0}, Case{258, 1, 0, 0}, Case{259, 1, 1, 1}, Case{260, 0, 0, 0}}) {
    auto record = Record();
    record.PaperSettings.PaperCode = c.paper;
    EXPECT_EQ(DuplexAllowed(&record), c.duplex) << c.paper;
    EXPECT_EQ(ShiftAllowed(&record), c.shift) << c.paper;
    EXPECT_EQ(StapleAllowed(&record), c.staple) << c.paper;
  }
  papers.clear();
}

TEST_F(SettingRulesTest, DefaultPaperFollowsTheMeasurementSystem) {
  auto record = Record();
  EXPECT_EQ(DefaultPaper(&record), A4);
  SetMeasure(u"1");
  EXPECT_EQ(DefaultPaper(&record), Letter);
}

TEST_F(SettingRulesTest, DefaultFinishingPositionsFollowTheBinding) {
  struct Case {
    INT side, staplePosition, stapleOn, expectedStaple;
    INT punchPosition, punchOn, expectedPunch;
  };
  const Case cases[] = {
      {SideUpper, 2, 1, 2, 4, 1, 5},  // one point kept; three holes stay three
      {SideUpper, 4, 1, 3, 1, 1, 2}, {SideLeft, 2, 1, 1, 6, 1, 4},  {SideLeft, 5, 1, 4, 2, 1, 1},
      {SideRight, 1, 1, 2, 4, 1, 6}, {SideRight, 3, 1, 5, 1, 1, 3}, {SideLower, 3, 1, 1, 5, 1, 2},
      {SideUpper, 4, 0, 3, 4, 0, 1},  // off: 3 Holes(Upper) does not fit A4, the first fallback does
      {SideLeft, 1, 0, 1, 4, 0, 2},   // off: 3 Holes(Left) does not fit A4
  };
  for (const Case& c : cases) {
    auto record = Record();
    record.LayoutSettings.BindingSide = c.side;
    SetFinishing(record.DestinationSettings.Staple, c.stapleOn, c.staplePosition);
    SetFinishing(record.DestinationSettings.Punch, c.punchOn, c.punchPosition);
    EXPECT_EQ(DefaultStaplePosition(&record), c.expectedStaple) << "side " << c.side << " staple " << c.staplePosition;
    EXPECT_EQ(DefaultPunchPosition(&record), c.expectedPunch) << "side " << c.side << " punch " << c.punchPosition;
  }
}

TEST_F(SettingRulesTest, NullRecordsAndConsistentRecords) {
  using Rule = INT (*)(RuleRecord);
  const Rule rules[] = {ApplyInstalledOptions, OnPaperChanged,       OnOrientationChanged, OnFitToPaperChanged,
                        OnPaperSourceChanged,  OnPaperTypeChanged,   OnCombineChanged,     OnDuplexChanged,
                        OnBookletChanged,      OnBindingEdgeChanged, OnSortChanged,        OnCrissCrossChanged,
                        OnShiftChanged,        OnOutputTrayChanged,  OnStapleChanged,      OnPunchChanged};
  for (std::size_t i = 0; i < std::size(rules); ++i) {
    EXPECT_EQ(rules[i](nullptr), 0) << "rule " << i;
    auto record = Record();
    const auto before = record;
    EXPECT_EQ(rules[i](&record), 0) << "rule " << i << " changed a consistent record";
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "rule " << i;
  }
  EXPECT_EQ(OnCoverSheetChanged(nullptr), 0);
  auto record = Record();
  EXPECT_EQ(OnCoverSheetChanged(&record), 1);  // always reports a change
  EXPECT_EQ(EffectiveOrientation(nullptr), 1);
  EXPECT_EQ(StapleAllowed(nullptr), 0);
  EXPECT_EQ(DefaultPaper(nullptr), 0);
  ApplyOptionClick(kOptionCassette2, true, nullptr);
}

TEST_F(SettingRulesTest, CassetteSourceReplacesAPaperItCannotFeed) {
  for (const char16_t* measure : {u"0", u"1"}) {
    SetMeasure(measure);
    const INT fallback = measure == std::u16string(u"1") ? Letter : A4;
    auto record = Record();
    record.PaperSettings.PaperCode = HalfLetter;
    record.PaperSettings.PaperSource = Cassette2;
    EXPECT_EQ(OnPaperSourceChanged(&record), 1);
    EXPECT_EQ(record.PaperSettings.PaperSource, Cassette2);
    EXPECT_EQ(record.PaperSettings.PaperCode, fallback);

    record.PaperSettings.PaperCode = HalfLetter;
    record.PaperSettings.PaperSource = Bypass;
    EXPECT_EQ(OnPaperSourceChanged(&record), 0);
    EXPECT_EQ(record.PaperSettings.PaperCode, HalfLetter);
  }
  // A special medium cannot come from a cassette: the type falls back to plain.
  auto record = Record();
  record.PaperSettings.PaperType = 1;
  record.PaperSettings.PaperSource = Cassette1;
  EXPECT_EQ(OnPaperSourceChanged(&record), 1);
  EXPECT_EQ(record.PaperSettings.PaperType, 0);
}

TEST_F(SettingRulesTest, StapleOnMovesBindingAndPaper) {
  auto record = Record();
  record.PaperSettings.PaperCode = HalfLetter;
  record.PaperSettings.PaperType = 1;
  record.PaperSettings.Shift = 1;
  SetFinishing(record.DestinationSettings.Staple, 1, 3);  // 2 Points(Upper), binding Left
  EXPECT_EQ(OnStapleChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.BindingSide, SideUpper);
  EXPECT_EQ(record.LayoutSettings.BindingPosition, PositionUpper);
  EXPECT_EQ(record.PaperSettings.PaperCode, A4);
  EXPECT_EQ(record.PaperSettings.PaperType, 0);
  EXPECT_EQ(record.PaperSettings.Shift, 0);
  EXPECT_EQ(record.PaperSettings.Sort, 1);
  EXPECT_EQ(record.DestinationSettings.Staple.On, 1);
  EXPECT_EQ(StapleAllowed(&record), 1);

  // 1 Point(Upper Right) with binding Lower moves the binding up, not right.
  record = Record();
  record.LayoutSettings.BindingSide = SideLower;
  SetFinishing(record.DestinationSettings.Staple, 1, 2);
  EXPECT_EQ(OnStapleChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.BindingSide, SideUpper);
}

TEST_F(SettingRulesTest, PunchOnWithThreeHolesTakesLetter) {
  auto record = Record();
  record.PaperSettings.UseOutputPaper = 1;  // stale: OnPaperChanged clears it without an output paper
  SetFinishing(record.DestinationSettings.Punch, 1, 4);
  EXPECT_EQ(OnPunchChanged(&record), 1);
  EXPECT_EQ(record.PaperSettings.PaperCode, Letter);
  EXPECT_EQ(record.PaperSettings.Orientation, Portrait);
  EXPECT_EQ(record.PaperSettings.UseOutputPaper, 0);
  EXPECT_EQ(record.DestinationSettings.Punch.On, 1);

  // A position on another edge moves the binding there.
  record = Record();
  SetFinishing(record.DestinationSettings.Punch, 1, 3);
  SetFinishing(record.DestinationSettings.Staple, 1, 4);
  EXPECT_EQ(OnPunchChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.BindingSide, SideRight);
  EXPECT_EQ(record.DestinationSettings.Staple.Position, 5);
}

TEST_F(SettingRulesTest, BookletFollowsTheOutputPaper) {
  auto record = Record();
  record.LayoutSettings.Duplex = 1;
  record.DestinationSettings.Staple.On = record.DestinationSettings.Punch.On = 1;
  record.PaperSettings.CoverSheet = 1;
  record.LayoutSettings.Booklet = 1;  // Booklet on Letter
  EXPECT_EQ(OnBookletChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(record.PaperSettings.FitToPaper, 1);
  EXPECT_EQ(record.PaperSettings.OutputPaper, Letter);
  EXPECT_EQ(record.PaperSettings.UseOutputPaper, 1);
  EXPECT_EQ(record.PaperSettings.CoverSheet, 0);
  EXPECT_EQ(record.DestinationSettings.Staple.On, 0);
  EXPECT_EQ(record.DestinationSettings.Punch.On, 0);
  EXPECT_EQ(record.LayoutSettings.Booklet, 1);
  EXPECT_EQ(record.PaperSettings.Zoom, 2790 * 1000 / 2970);  // A4 fitted onto Letter

  auto documentChanged = record;
  documentChanged.PaperSettings.PaperCode = Legal;
  OnPaperChanged(&documentChanged);
  EXPECT_EQ(documentChanged.LayoutSettings.Booklet, 1);

  record.PaperSettings.OutputPaper = Postcard;
  EXPECT_EQ(OnPaperChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.Booklet, 0);
  EXPECT_EQ(record.PaperSettings.UseOutputPaper, 1);
}

TEST_F(SettingRulesTest, CoverSheetAndBookletExcludeEachOther) {
  auto record = Record();
  record.LayoutSettings.Duplex = 1;
  record.LayoutSettings.Booklet = 6;
  record.LayoutSettings.NupLayout = 1;
  record.PaperSettings.CoverSheet = 1;
  record.PaperSettings.CoverSource = Cassette2;
  EXPECT_EQ(OnCoverSheetChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.Booklet, 0);
  EXPECT_EQ(record.LayoutSettings.NupLayout, 0);
  EXPECT_EQ(record.PaperSettings.CoverSheet, 1);

  record.LayoutSettings.Booklet = 6;
  EXPECT_EQ(OnBookletChanged(&record), 1);
  EXPECT_EQ(record.PaperSettings.CoverSheet, 0);
  EXPECT_EQ(record.PaperSettings.CoverSource, Bypass);
  EXPECT_EQ(record.LayoutSettings.Booklet, 6);

  // A cover source that cannot feed the paper changes the paper, without the paper rule.
  record = Record();
  record.PaperSettings.PaperCode = HalfLetter;
  record.PaperSettings.UseOutputPaper = 1;
  record.PaperSettings.CoverSheet = 1;
  record.PaperSettings.CoverSource = Cassette1;
  OnCoverSheetChanged(&record);
  EXPECT_EQ(record.PaperSettings.PaperCode, A4);
  EXPECT_EQ(record.PaperSettings.UseOutputPaper, 1);
}

TEST_F(SettingRulesTest, TwoUpLandscapeNeedsTheSecondPageOrder) {
  for (auto rule : {OnOrientationChanged, OnCombineChanged}) {
    auto record = Record();
    record.PaperSettings.Orientation = Landscape;
    record.LayoutSettings.NupLayout = 1;
    record.LayoutSettings.PageOrder = 0;
    EXPECT_EQ(PageOrderValid(&record), 0);
    EXPECT_EQ(rule(&record), 1);
    EXPECT_EQ(record.LayoutSettings.PageOrder, 1);
  }
}

TEST_F(SettingRulesTest, BindingEdgeMovesFinishing) {
  auto record = Record();
  SetFinishing(record.DestinationSettings.Staple, 1, 4);
  SetFinishing(record.DestinationSettings.Punch, 1, 1);
  record.LayoutSettings.BindingSide = SideLower;
  EXPECT_EQ(OnBindingEdgeChanged(&record), 1);
  EXPECT_EQ(record.DestinationSettings.Staple.On, 0);
  EXPECT_EQ(record.DestinationSettings.Punch.On, 0);

  record = Record();
  SetFinishing(record.DestinationSettings.Staple, 1, 4);
  record.LayoutSettings.BindingSide = SideUpper;
  EXPECT_EQ(OnBindingEdgeChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.BindingPosition, PositionUpper);
  EXPECT_EQ(record.DestinationSettings.Staple.Position, 3);

  // A booklet bound at the top turns the page to landscape.
  record = Record();
  record.LayoutSettings.Duplex = 1;
  record.LayoutSettings.Booklet = 6;
  record.LayoutSettings.BindingSide = SideUpper;
  OnBindingEdgeChanged(&record);
  EXPECT_EQ(record.PaperSettings.Orientation, Landscape);
}

TEST_F(SettingRulesTest, OrientationTurnsABookletBinding) {
  auto record = Record();
  record.LayoutSettings.Duplex = 1;
  record.LayoutSettings.Booklet = 6;
  record.LayoutSettings.BindingPosition = PositionLeft;
  record.PaperSettings.Orientation = Landscape;
  EXPECT_EQ(OnOrientationChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.BindingPosition, PositionUpper);
  EXPECT_EQ(record.LayoutSettings.BindingSide, SideUpper);
}

TEST_F(SettingRulesTest, SwitchRulesClearWhatConflicts) {
  struct Case {
    const char* what;
    void (*change)(driverrecord::PrinterData&);
    INT (*rule)(RuleRecord);
    bool (*holds)(const driverrecord::PrinterData&);
  };
  const Case cases[] = {
      {"combine clears the cover sheet and the zoom",
       [](auto& r) {
         r.PaperSettings.CoverSheet = 1;
         r.PaperSettings.Zoom = 500;
         r.LayoutSettings.NupLayout = 3;
       },
       OnCombineChanged, [](const auto& r) { return r.PaperSettings.CoverSheet == 0 && r.PaperSettings.Zoom == 1000; }},
      {"combine off clears the separator line", [](auto& r) { r.LayoutSettings.SeparatorLine = 1; }, OnCombineChanged,
       [](const auto& r) { return r.LayoutSettings.SeparatorLine == 0; }},
      {"combine replaces a custom paper",
       [](auto& r) {
         r.PaperSettings.PaperCode = 300;
         r.LayoutSettings.NupLayout = 1;
       },
       OnCombineChanged, [](const auto& r) { return r.PaperSettings.PaperCode == A4; }},
      {"duplex on sorts copies",
       [](auto& r) {
         r.PaperSettings.Copies = 2;
         r.LayoutSettings.Duplex = 1;
       },
       OnDuplexChanged, [](const auto& r) { return r.PaperSettings.Sort == 1; }},
      {"duplex on replaces Postcard",
       [](auto& r) {
         r.PaperSettings.PaperCode = Postcard;
         r.LayoutSettings.Duplex = 1;
       },
       OnDuplexChanged, [](const auto& r) { return r.PaperSettings.PaperCode == A4; }},
      {"duplex off ends the booklet", [](auto& r) { r.LayoutSettings.Booklet = 6; }, OnDuplexChanged,
       [](const auto& r) { return r.LayoutSettings.Booklet == 0; }},
      {"sort off ends duplex of copies and the staple",
       [](auto& r) {
         r.PaperSettings.Copies = 3;
         r.LayoutSettings.Duplex = 1;
         r.DestinationSettings.Staple.On = 1;
       },
       OnSortChanged,
       [](const auto& r) { return r.LayoutSettings.Duplex == 0 && r.DestinationSettings.Staple.On == 0; }},
      {"criss-cross clears source, type and shift",
       [](auto& r) {
         r.PaperSettings.CrissCross = 1;
         r.PaperSettings.PaperSource = Cassette1;
         r.PaperSettings.Shift = 1;
       },
       OnCrissCrossChanged,
       [](const auto& r) { return r.PaperSettings.PaperSource == Auto && r.PaperSettings.Shift == 0; }},
      {"criss-cross replaces Legal",
       [](auto& r) {
         r.PaperSettings.CrissCross = 1;
         r.PaperSettings.PaperCode = Legal;
       },
       OnCrissCrossChanged, [](const auto& r) { return r.PaperSettings.PaperCode == A4; }},
      {"shift ends criss-cross and the staple",
       [](auto& r) {
         r.PaperSettings.Shift = 1;
         r.PaperSettings.CrissCross = 1;
         r.DestinationSettings.Staple.On = 1;
       },
       OnShiftChanged,
       [](const auto& r) { return r.PaperSettings.CrissCross == 0 && r.DestinationSettings.Staple.On == 0; }},
      {"second tray refuses special media",
       [](auto& r) {
         r.DeviceOptions.TwoBinTray = 1;
         r.PaperSettings.PaperType = 3;
         r.PaperSettings.OutputTray = 1;
       },
       OnOutputTrayChanged, [](const auto& r) { return r.PaperSettings.PaperType == 0; }},
      {"second tray replaces a paper it cannot take",
       [](auto& r) {
         r.PaperSettings.PaperCode = Tabloid;
         r.PaperSettings.OutputTray = 1;
       },
       OnOutputTrayChanged, [](const auto& r) { return r.PaperSettings.PaperCode == A4; }},
      {"special media end cover, duplex, finishing",
       [](auto& r) {
         r.PaperSettings.PaperType = 1;
         r.PaperSettings.PaperSource = Cassette1;
         r.PaperSettings.CoverSheet = 1;
         r.LayoutSettings.Duplex = 1;
         r.DestinationSettings.Punch.On = 1;
       },
       OnPaperTypeChanged,
       [](const auto& r) {
         return r.PaperSettings.PaperSource == Auto && r.PaperSettings.CoverSheet == 0 &&
                r.LayoutSettings.Duplex == 0 && r.DestinationSettings.Punch.On == 0;
       }},
      {"fit off drops the zoom and N-up with an output paper",
       [](auto& r) {
         r.PaperSettings.Zoom = 700;
         r.PaperSettings.OutputPaper = Letter;
         r.LayoutSettings.NupLayout = 3;
       },
       OnFitToPaperChanged,
       [](const auto& r) { return r.PaperSettings.Zoom == 1000 && r.LayoutSettings.NupLayout == 0; }},
      {"fit on fits the paper",
       [](auto& r) {
         r.PaperSettings.FitToPaper = 1;
         r.PaperSettings.OutputPaper = A5;
       },
       OnFitToPaperChanged, [](const auto& r) { return r.PaperSettings.Zoom == 1480 * 1000 / 2100; }},
      {"an output paper without fit ends N-up",
       [](auto& r) {
         r.PaperSettings.OutputPaper = Letter;
         r.LayoutSettings.NupLayout = 1;
       },
       OnPaperChanged,
       [](const auto& r) { return r.LayoutSettings.NupLayout == 0 && r.PaperSettings.UseOutputPaper == 1; }},
  };
  for (const Case& c : cases) {
    auto record = Record();
    c.change(record);
    EXPECT_EQ(c.rule(&record), 1) << c.what;
    EXPECT_TRUE(c.holds(record)) << c.what;
  }
}

TEST_F(SettingRulesTest, InstalledOptionsClearWhatTheyCannotServe) {
  struct Case {
    const char* what;
    void (*change)(driverrecord::PrinterData&);
    bool (*holds)(const driverrecord::PrinterData&);
  };
  const Case cases[] = {
      {"source on a missing cassette",
       [](auto& r) {
         r.DeviceOptions.Cassette3 = 0;
         r.PaperSettings.PaperSource = 3;
         r.PaperSettings.CoverSource = 3;
       },
       [](const auto& r) { return r.PaperSettings.PaperSource == Auto && r.PaperSettings.CoverSource == Bypass; }},
      {"source on a missing cabinet",
       [](auto& r) {
         r.DeviceOptions.LargeCapacityCabinet = 0;
         r.PaperSettings.PaperSource = Cabinet;
       },
       [](const auto& r) { return r.PaperSettings.PaperSource == Auto; }},
      {"no duplex unit",
       [](auto& r) {
         r.DeviceOptions.DuplexUnit = 0;
         r.LayoutSettings.Duplex = 1;
         r.LayoutSettings.Booklet = 6;
       },
       [](const auto& r) { return r.LayoutSettings.Duplex == 0 && r.LayoutSettings.Booklet == 0; }},
      {"no finisher and no second tray",
       [](auto& r) {
         r.DeviceOptions.Finisher = r.DeviceOptions.PunchUnit = 0;
         r.PaperSettings.OutputTray = 1;
         r.PaperSettings.Shift = 1;
         r.DestinationSettings.Staple.On = 1;
       },
       [](const auto& r) {
         return r.PaperSettings.OutputTray == 0 && r.PaperSettings.Shift == 0 && r.DestinationSettings.Staple.On == 0;
       }},
      {"a finisher ends criss-cross", [](auto& r) { r.PaperSettings.CrissCross = 1; },
       [](const auto& r) { return r.PaperSettings.CrissCross == 0; }},
      {"no punch unit",
       [](auto& r) {
         r.DeviceOptions.PunchUnit = 0;
         SetFinishing(r.DestinationSettings.Punch, 1, 4);
       },
       [](const auto& r) { return r.DestinationSettings.Punch.On == 0 && r.DestinationSettings.Punch.Position == 2; }},
  };
  for (const Case& c : cases) {
    auto record = Record();
    c.change(record);
    EXPECT_EQ(ApplyInstalledOptions(&record), 1) << c.what;
    EXPECT_TRUE(c.holds(record)) << c.what;
  }
}

TEST_F(SettingRulesTest, OptionClicksKeepTheOptionsPossible) {
  struct Options {
    INT c2, c3, c4, c5, cabinet, duplex, twoBin, finisher, punch;
  };
  struct Case {
    INT control;
    bool checked;
    Options before, after;
  };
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
  const auto set = [](driverrecord::DeviceOptions& o, const Options& v) {
    o.Cassette2 = v.c2, o.Cassette3 = v.c3, o.Cassette4 = v.c4, o.Cassette5 = v.c5;
    o.LargeCapacityCabinet = v.cabinet, o.DuplexUnit = v.duplex, o.TwoBinTray = v.twoBin;
    o.Finisher = v.finisher, o.PunchUnit = v.punch;
  };
  for (const Case& c : cases) {
    auto record = Record();
    set(record.DeviceOptions, c.before);
    ApplyOptionClick(c.control, c.checked, &record);
    driverrecord::DeviceOptions expected = record.DeviceOptions;
    set(expected, c.after);
    EXPECT_EQ(std::memcmp(&record.DeviceOptions, &expected, sizeof expected), 0)
        << "control " << c.control << (c.checked ? " checked" : " cleared");
  }
}

TEST_F(SettingRulesTest, ModelOptionsDropWhatTheModelLacks) {
  struct Case {
    OfferedOptions offered;
    INT c2, c3, c4, cabinet;
  };
  const Case cases[] = {
      {{false, false, false, false}, 0, 0, 0, 0},
      {{false, true, false, false}, 1, 1, 0, 0},
      {{true, false, true, false}, 1, 1, 1, 0},
      {{true, true, true, true}, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    auto record = Record();
    ApplyModelOptions(c.offered, &record);
    const auto& o = record.DeviceOptions;
    EXPECT_EQ((std::vector<INT>{o.Cassette2, o.Cassette3, o.Cassette4, o.LargeCapacityCabinet}),
              (std::vector<INT>{c.c2, c.c3, c.c4, c.cabinet}))
        << c.offered.Cassette2 << c.offered.Cassette3 << c.offered.Cassette4 << c.offered.LargeCapacityCabinet;
    EXPECT_EQ(o.Cassette5, 1);  // other options stay
  }
}

TEST_F(SettingRulesTest, FaxRecordsUseTheFaxTables) {
  SelectBuild(UiBuild::Fax);
  driverrecord::fax::PrinterData record;
  driverrecord::InitDefaultPrinterData(record, false);
  record.PaperSettings.PaperCode = Executive;
  record.PaperSettings.PaperSource = Cassette1;
  EXPECT_EQ(OnPaperSourceChanged(&record), 0);  // the fax build feeds Executive from a cassette
  record.PaperSettings.PaperCode = HalfLetter;
  EXPECT_EQ(OnPaperSourceChanged(&record), 1);
  EXPECT_EQ(record.PaperSettings.PaperCode, A4);
  record.LayoutSettings.Duplex = 1;
  record.LayoutSettings.Booklet = 6;  // the fax build offers no booklet
  EXPECT_EQ(OnPaperChanged(&record), 1);
  EXPECT_EQ(record.LayoutSettings.Booklet, 0);
}

}  // namespace
