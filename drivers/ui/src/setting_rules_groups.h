#pragma once

// What the rule files share: a record's groups copied aside (to try a value without touching the
// record), the paper field a reset writes, and the codes the rules name.
#include "driverrecord/records.h"
#include "qx71xpui/setting_rules.h"

namespace qx71xpui::rules {

inline constexpr INT kPortrait = 1;
inline constexpr INT kLandscape = 2;
inline constexpr INT kSourceAuto = 0;
inline constexpr INT kSourceBypass = 6;
inline constexpr INT kTwoUp = 1;
inline constexpr INT kLetter = 3;
inline constexpr INT kA4 = 0;
inline constexpr INT kA5 = 1;
inline constexpr INT kHalfLetter = 12;
inline constexpr INT kTabloid = 11;  // 11x17
inline constexpr INT kNoPaper = -1;
inline constexpr INT kFullZoom = 1000;

// Binding sides (the user's choice) and binding positions (the second code).
inline constexpr INT kSideUpper = 0, kSideLeft = 1, kSideRight = 2, kSideLower = 3;
inline constexpr INT kPositionLeft = 0, kPositionRight = 1, kPositionUpper = 2, kPositionLower = 3;

inline bool IsCustomPaper(INT code) { return code > driverrecord::kFirstCustomPaperId - 1; }

// A copy of the groups a rule reads.
struct GroupCopy {
  explicit GroupCopy(RuleRecord record)
      : paper(record.Paper()), layout(record.Layout()), options(record.Options()), destination(record.Destination()) {}
  RuleRecord Record() { return RuleRecord(&paper, &layout, &options, &destination); }
  bool operator==(const GroupCopy& other) const;

  driverrecord::PaperSettings paper;
  driverrecord::LayoutSettings layout;
  driverrecord::DeviceOptions options;
  driverrecord::DestinationSettings destination;
};

// The paper field a reset writes: the output paper when one is set, else the document size.
inline INT& PaperField(RuleRecord record) {
  auto& paper = record.Paper();
  return paper.OutputPaper != kNoPaper ? paper.OutputPaper : paper.PaperCode;
}

// The binding position of a binding side and back.
INT PositionOfSide(INT side);
INT SideOfPosition(INT position);

}  // namespace qx71xpui::rules
