// What a paper, a source and the finishing choices allow, and the defaults the rules fall back to.
#include <cstring>

#include "build_column.h"
#include "driverrecord/settings.h"
#include "paper_list.h"
#include "qx71xpui/setting_rules.h"
#include "setting_rules_groups.h"

namespace qx71xpui {

using namespace rules;

namespace rules {

// Compares raw bytes, so it suits plain data groups only, and a difference in any byte counts as a
// change.
bool GroupCopy::operator==(const GroupCopy& other) const {
  return std::memcmp(&paper, &other.paper, sizeof paper) == 0 &&
         std::memcmp(&layout, &other.layout, sizeof layout) == 0 &&
         std::memcmp(&options, &other.options, sizeof options) == 0 &&
         std::memcmp(&destination, &other.destination, sizeof destination) == 0;
}

// The two code sets number the sides differently: left is side 1 but position 0. SideOfPosition
// reverses this for 0 to 3, so side 0 becomes position 2 and then side 0 again. Any other input
// ends up as lower in both directions.
INT PositionOfSide(INT side) {
  switch (side) {
    case kSideUpper:
      return kPositionUpper;
    case kSideLeft:
      return kPositionLeft;
    case kSideRight:
      return kPositionRight;
    default:
      return kPositionLower;
  }
}

INT SideOfPosition(INT position) {
  switch (position) {
    case kPositionLeft:
      return kSideLeft;
    case kPositionRight:
      return kSideRight;
    case kPositionUpper:
      return kSideUpper;
    default:
      return kSideLower;
  }
}

}  // namespace rules

namespace {

bool IsPassThrough(INT source) { return source == kSourceAuto || source == kSourceBypass; }
bool DuplexOn(RuleRecord record) { return record.Layout().Duplex != 0; }
bool SmallPaper(INT paper) { return paper == kA5 || paper == kHalfLetter; }

// A custom paper's size (tenths of a millimetre) inside the window; a paper the working table
// does not know is outside every window.
bool CustomSizeWithin(INT paper, INT minWidth, INT minLength) {
  for (const auto& record : CurrentPapers()) {
    // The first record with the code decides, and both limits are inclusive. A paper of 2000 by
    // 1800 fails a minimum length of 1820 although its width fits.
    if (record.Code != paper) continue;
    const INT width = record.Portrait.WidthMm, length = record.Portrait.HeightMm;
    return width >= minWidth && width <= 2970 && length >= minLength && length <= 4200;
  }
  return false;
}

// The finishing window of custom papers: 182 to 297 mm wide, 182 to 420 mm long.
bool FinishingSizeFits(INT paper) { return !IsCustomPaper(paper) || CustomSizeWithin(paper, 1820, 1820); }

// Checks the paper against the column of the given source. With duplex on, a source other than
// automatic or bypass must also pass the cassette rule, whose table value is returned unchanged.
INT AcceptsPaper(RuleRecord record, INT source) {
  const INT paper = EffectivePaper(record);
  if (GetPaperCapability(paper, SourceColumn(source)) != 1) return 0;
  if (DuplexOn(record) && !IsPassThrough(source)) return CassetteDuplexAllowed(paper);
  return 1;
}

}  // namespace

// The output paper counts only when UseOutputPaper is 1 and a paper is set. PaperField looks at
// the second condition alone, so the two can name different papers.
INT EffectivePaper(RuleRecord record) {
  if (!record) return 0;
  const auto& paper = record.Paper();
  return paper.UseOutputPaper == 1 && paper.OutputPaper != kNoPaper ? paper.OutputPaper : paper.PaperCode;
}

INT DefaultPaper(RuleRecord record) {
  if (!record) return 0;
  if (driverrecord::IsUsMeasure()) return kLetter;
  return IsBasePaperCode(kA4) ? kA4 : kLetter;
}

// NupLayout 1 and 5 turn the sheet: Orientation 1 with NupLayout 1 gives landscape (2). The staple
// and punch rules use this turned value, while the booklet and page order rules read the stored
// Orientation.
INT EffectiveOrientation(RuleRecord record) {
  if (!record) return kPortrait;
  const INT orientation = record.Paper().Orientation;
  const INT nup = record.Layout().NupLayout;
  if (nup == 1 || nup == 5) return orientation == kPortrait ? kLandscape : kPortrait;
  return orientation;
}

// Column 17 decides only when columns 3 and 5 are both 1. In other cases the answer is 1, meaning
// no objection from this rule, so callers test the paper's own capability first.
INT CassetteDuplexAllowed(INT paper) {
  if (GetPaperCapability(paper, 3) == 1 && GetPaperCapability(paper, 5) == 1) return GetPaperCapability(paper, 17);
  return 1;
}

INT SourceAcceptsPaper(RuleRecord record) { return record ? AcceptsPaper(record, record.Paper().PaperSource) : 0; }

INT CoverSourceAcceptsPaper(RuleRecord record) { return record ? AcceptsPaper(record, record.Paper().CoverSource) : 0; }

// Tells whether duplex could be on, without looking at the current Duplex value. The custom paper
// window starts narrower than the finishing one: 1500 by 1900 passes here but fails ShiftAllowed,
// which needs 1820 each way. Small papers refuse duplex together with shift or staple, and
// ShiftAllowed and StapleAllowed apply the same exclusion from their side.
INT DuplexAllowed(RuleRecord record) {
  if (!record) return 0;
  const INT paper = EffectivePaper(record);
  if (GetPaperCapability(paper, 5) != 1) return 0;
  if (IsCustomPaper(paper) && !CustomSizeWithin(paper, 1480, 1820)) return 0;
  const auto& settings = record.Paper();
  if (SmallPaper(paper) && (settings.Shift != 0 || record.Destination().Staple.On != 0)) return 0;
  if (!IsPassThrough(settings.PaperSource)) return CassetteDuplexAllowed(paper);
  return 1;
}

INT ShiftAllowed(RuleRecord record) {
  if (!record) return 0;
  const INT paper = EffectivePaper(record);
  if (GetPaperCapability(paper, 8) != 1 || !FinishingSizeFits(paper)) return 0;
  return SmallPaper(paper) && DuplexOn(record) ? 0 : 1;
}

INT StapleAllowed(RuleRecord record) {
  if (!record) return 0;
  const INT paper = EffectivePaper(record);
  const bool portrait = EffectiveOrientation(record) == kPortrait;
  // Positions 3, 4 and 5 lie along an edge that turns with the sheet, so their column depends on
  // the effective orientation. Position 4 on a portrait page with NupLayout 1 counts as landscape
  // and reads column 12. Other positions use column 11 in both orientations.
  INT column = 11;
  switch (record.Destination().Staple.Position) {
    case 3:
      column = portrait ? 12 : 13;
      break;
    case 4:
    case 5:
      column = portrait ? 13 : 12;
      break;
    default:
      break;
  }
  if (GetPaperCapability(paper, column) != 1 || !FinishingSizeFits(paper)) return 0;
  return SmallPaper(paper) && DuplexOn(record) ? 0 : 1;
}

// Positions 4 to 6, the three-hole ones in DefaultPunchPosition, accept only Letter and 11x17,
// each in one orientation, and skip the capability table. The others read column 14 or 15:
// position 1 uses 15 in portrait and 14 in landscape, position 2 the reverse.
INT PunchAllowed(RuleRecord record) {
  if (!record) return 0;
  const INT paper = EffectivePaper(record);
  const bool portrait = EffectiveOrientation(record) == kPortrait;
  switch (record.Destination().Punch.Position) {
    case 4:
    case 6:
      return (paper == kLetter && portrait) || (paper == kTabloid && !portrait) ? 1 : 0;
    case 5:
      return (paper == kTabloid && portrait) || (paper == kLetter && !portrait) ? 1 : 0;
    case 1:
    case 3:
      return GetPaperCapability(paper, portrait ? 15 : 14) == 1 && FinishingSizeFits(paper) ? 1 : 0;
    case 2:
      return GetPaperCapability(paper, portrait ? 14 : 15) == 1 && FinishingSizeFits(paper) ? 1 : 0;
    default:
      return GetPaperCapability(paper, 14) == 1 && FinishingSizeFits(paper) ? 1 : 0;
  }
}

INT CrissCrossAllowed(RuleRecord record) {
  if (!record) return 0;
  const INT paper = EffectivePaper(record);
  if (GetPaperCapability(paper, 16) != 1) return 0;
  return DuplexOn(record) ? CassetteDuplexAllowed(paper) : 1;
}

// With the booklet off there is nothing to contradict, so any binding is valid. With it on, left
// and right go with portrait, upper and lower with landscape; an unknown position is refused.
INT BookletBindingValid(RuleRecord record) {
  if (!record) return 0;
  if (record.Layout().Booklet == 0) return 1;
  const INT orientation = record.Paper().Orientation;
  switch (record.Layout().BindingPosition) {
    case kPositionLeft:
    case kPositionRight:
      return orientation == kPortrait ? 1 : 0;
    case kPositionUpper:
    case kPositionLower:
      return orientation == kLandscape ? 1 : 0;
    default:
      return 0;
  }
}

// PageOrder is restricted only for two pages per sheet. There, orders 0 and 2 need portrait and
// order 1 needs landscape, by the stored Orientation.
INT PageOrderValid(RuleRecord record) {
  if (!record) return 0;
  if (record.Layout().NupLayout != kTwoUp) return 1;
  const INT orientation = record.Paper().Orientation;
  switch (record.Layout().PageOrder) {
    case 0:
    case 2:
      return orientation == kPortrait ? 1 : 0;
    case 1:
      return orientation == kLandscape ? 1 : 0;
    default:
      return 0;
  }
}

// Picks a paper PunchAllowed accepts for a three-hole position in the present orientation.
// Position 5 in portrait gives 11x17, in landscape Letter. Other positions get the default paper,
// with no check against the table.
INT PunchPaper(RuleRecord record) {
  if (!record) return 0;
  const bool portrait = EffectiveOrientation(record) == kPortrait;
  switch (record.Destination().Punch.Position) {
    case 4:
    case 6:
      return portrait ? kLetter : kTabloid;
    case 5:
      return portrait ? kTabloid : kLetter;
    default:
      return DefaultPaper(record);
  }
}

// Follows the binding side and keeps the present kind of staple: on the left side position 2 leads
// to 1, position 3 to 4. The lower side has no case of its own and gives 1. If stapling is already
// on, the result is returned untested.
INT DefaultStaplePosition(RuleRecord record) {
  if (!record) return 0;
  const auto& staple = record.Destination().Staple;
  const bool onePoint = staple.Position == 1 || staple.Position == 2;
  const INT side = record.Layout().BindingSide;
  INT result = 1;
  if (side == kSideUpper) result = onePoint ? staple.Position : 3;
  if (side == kSideLeft) result = onePoint ? 1 : 4;
  if (side == kSideRight) result = onePoint ? 2 : 5;
  if (staple.On != 0) return result;
  // StapleAllowed reads the position from a record, so the candidate is tried in a copy and the
  // caller's record stays as it was.
  GroupCopy trial(record);
  trial.destination.Staple.Position = result;
  if (StapleAllowed(trial.Record())) return result;
  return side == kSideRight ? 2 : 1;
}

// Keeps the three-hole kind where the side has one; the lower side gives 2 for both kinds. While
// punching is off, the candidate is tried on a copy, then the fallback, which has no three-hole
// form. For the left side and position 1 that means 1, then 2, and 1 again if both are refused. An
// unknown side has no fallback.
INT DefaultPunchPosition(RuleRecord record) {
  if (!record) return 0;
  const auto& punch = record.Destination().Punch;
  const bool threeHoles = punch.Position >= 4 && punch.Position <= 6;
  const INT side = record.Layout().BindingSide;
  INT result = 1;
  INT fallback = 0;
  switch (side) {
    case kSideUpper:
      result = threeHoles ? 5 : 2;
      fallback = 1;
      break;
    case kSideLeft:
      result = threeHoles ? 4 : 1;
      fallback = 2;
      break;
    case kSideRight:
      result = threeHoles ? 6 : 3;
      fallback = 2;
      break;
    case kSideLower:
      result = 2;
      fallback = 1;
      break;
    default:
      break;
  }
  if (punch.On != 0) return result;
  GroupCopy trial(record);
  trial.destination.Punch.Position = result;
  if (PunchAllowed(trial.Record()) || fallback == 0) return result;
  trial.destination.Punch.Position = fallback;
  return PunchAllowed(trial.Record()) ? fallback : result;
}

}  // namespace qx71xpui
