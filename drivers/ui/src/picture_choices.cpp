/*
 * Chooses picture ids, and places for them, from the settings in a record or the installed device
 * options. Nothing is stored between calls. The ids come in blocks, so orientation, side, button
 * or slot is often just a number added to a base id, and a change to one base moves its whole
 * block. Where a picture depends on the record, a null record gives 0, which stands for no
 * picture. Page layout pictures follow the paper's stored orientation, while binding, staple and
 * punch marks follow the effective one.
 */
#include "picture_choices.h"

#include <array>
#include <span>

namespace qx71xpui {

namespace {

constexpr INT kPortrait = 1;
// These are the stored layout codes, not page counts, and they have gaps. Other values give no
// picture below, and a single slot in FinishingSlots.
constexpr INT kNupOff = 0, kNup2 = 1, kNup4 = 3, kNup8 = 5;
constexpr INT kUpper = 0, kLeft = 1, kRight = 2, kLower = 3;

// Reads the orientation as stored, whereas SheetPortrait asks EffectiveOrientation. The two are
// not interchangeable: this one goes with the page cells, the other with marks on the sheet's
// edges.
bool PaperPortrait(RuleRecord record) { return record.Paper().Orientation == kPortrait; }
bool SheetPortrait(RuleRecord record) { return EffectiveOrientation(record) == kPortrait; }

// The id of a front picture turned into its back by `back` (added on the back side).
UINT Sided(UINT front, int side, int back) {
  // The sum is done in signed numbers because `back` may be negative: 30513 with -2 gives 30511.
  return side == 0 ? front : static_cast<UINT>(static_cast<int>(front) + back);
}

}  // namespace

// `faxItem` matters for control 1612 alone and `securePrint` for 1657 alone; other controls ignore
// them.
UINT IconPictureId(int control, RuleRecord record, INT faxItem, INT securePrint) {
  switch (control) {
    case 1125:
      return 30251;
    case 1126:
      return 30252;
    case 1127:
      return 30265;
    case 1128:
      return 30253;
    case 1129:
      return 30286;
    case 1130:
      return 30287;
    case 1155:
      return 30254;
    case 1157:
      return 30274;
    case 1158:
      return 30256;
    case 1159:
      return 30257;
    case 1167:
      return 30275;
    case 1168:
    case 1169:
      return 30268;
    case 1204:
      return 30258;
    case 1220:
      return 30259;
    case 1221:
      return 30260;
    case 1222:
      return 30269;
    case 1223:
      return 30270;
    case 1256:
      // Only the value 1 selects the first picture; other values select the second. The same holds
      // for Shift and CrissCross below.
      return record ? (record.Paper().Sort == 1 ? 30261 : 30262) : 0;
    case 1260:
      return record ? (record.Paper().Shift == 1 ? 30271 : 30272) : 0;
    case 1269:
      return 30263;
    case 1270:
      return 30264;
    case 1277:
      return record ? (record.Paper().CrissCross == 1 ? 30281 : 30282) : 0;
    case 1456:
    case 1457:
    case 1458:
    case 1459:
      return PageOrderPictureId(control, record);
    case 1555:
    case 1560:
      return BindingMarginPictureId(control, record);
    case 1612:
      // Items 0 to 2 map to 30277 to 30279. The range test keeps an unset or larger item from
      // reaching a neighbouring picture such as 30280.
      return faxItem >= 0 && faxItem <= 2 ? static_cast<UINT>(30277 + faxItem) : 0;
    case 1613:
      return 30280;
    case 1652:
      return 30283;
    case 1657:
      return securePrint == 1 ? 30284 : 30285;
    default:
      return 0;
  }
}

UINT PageOrderPictureId(int control, RuleRecord record) {
  if (!record || control < 1456 || control > 1459) return 0;
  const int button = control - 1456;
  const bool turned = !PaperPortrait(record);
  switch (record.Layout().NupLayout) {
    case kNup2:
      // Two-up has three pictures, 30351 to 30353, so the fourth button stays empty, and turning
      // the paper changes nothing.
      return button == 3 ? 0 : static_cast<UINT>(30351 + button);
    case kNup4:
      // Four pictures for portrait are followed by four for landscape: button 2 on turned paper
      // gives 30354 + 2 + 4 = 30360.
      return static_cast<UINT>(30354 + button + (turned ? 4 : 0));
    case kNup8:
      return static_cast<UINT>(30362 + button + (turned ? 4 : 0));
    default:
      return 0;
  }
}

UINT BindingMarginPictureId(int control, RuleRecord record) {
  if (!record) return 0;
  // Both tables are indexed by BindingSide in the order upper, left, right, lower. Control 1555
  // uses the front table and 1560 the back one, where the opposite edge's picture appears: left is
  // 30301 in front and 30303 behind.
  static constexpr std::array<UINT, 4> kFront = {30302, 30301, 30303, 30304};
  static constexpr std::array<UINT, 4> kBack = {30304, 30303, 30301, 30302};
  const INT side = record.Layout().BindingSide;
  // The side must be checked before it is used as an index.
  if (side < kUpper || side > kLower || (control != 1555 && control != 1560)) return 0;
  const UINT id = (control == 1555 ? kFront : kBack)[static_cast<std::size_t>(side)];
  return SheetPortrait(record) ? id : id + 4;
}

UINT DevicePictureId(const driverrecord::DeviceOptions& options) {
  const auto on = [](INT value) { return value != 0; };
  const bool c2 = on(options.Cassette2), c3 = on(options.Cassette3), c4 = on(options.Cassette4),
             c5 = on(options.Cassette5), cabinet = on(options.LargeCapacityCabinet);
  UINT base = 0;
  // Cassettes count only as an unbroken stack from Cassette2 upwards, and the cabinet only
  // together with Cassette2 alone. Combinations outside these six get the fallback picture 30424.
  if (!c2 && !c3 && !c4 && !c5 && !cabinet)
    base = 30400;
  else if (c2 && !c3 && !c4 && !c5 && !cabinet)
    base = 30406;
  else if (c2 && c3 && !c4 && !c5 && !cabinet)
    base = 30412;
  else if (c2 && c3 && c4 && !c5 && !cabinet)
    base = 30418;
  else if (c2 && !c3 && !c4 && !c5 && cabinet)
    base = 30425;
  else if (c2 && c3 && c4 && c5 && !cabinet)
    base = 30442;
  else
    return 30424;
  // The other options add 0 to 5 to the base. Cassettes 2 and 3 with duplex unit and finisher give
  // 30412 + 5 = 30417. The two-bin tray together with the finisher has no picture of its own and
  // ends in the fallback.
  const bool duplex = on(options.DuplexUnit), bin = on(options.TwoBinTray), finisher = on(options.Finisher);
  if (!duplex && !bin && !finisher) return base;
  if (!duplex && bin && !finisher) return base + 1;
  if (duplex && bin && !finisher) return base + 2;
  if (duplex && !bin && !finisher) return base + 3;
  if (!duplex && !bin && finisher) return base + 4;
  if (duplex && !bin && finisher) return base + 5;
  return 30424;
}

UINT OptionHighlightPictureId(int control, const driverrecord::DeviceOptions& options) {
  switch (control) {
    case 1303:
      return options.Cassette3 != 0 ? 30433 : 30432;
    case 1304:
      if (options.Cassette2 == 0) return 30440;
      return options.Cassette4 != 0 ? 30436 : 30432;
    case 1305:
      // The order of the tests matters: a missing Cassette2 decides before Cassette3 is looked at.
      // With Cassette2 but not Cassette3 the result is 30440, whatever Cassette5 says.
      if (options.Cassette2 == 0) return 30441;
      if (options.Cassette3 == 0) return 30440;
      return options.Cassette5 != 0 ? 30436 : 30432;
    case 1306:
      return options.Cassette4 != 0 ? 30432 : 30440;
    case 1310:
    case 1316:
      return 30438;
    case 1312:
      return 30437;
    case 1313:
      return 30431;
    case 1314:
    case 1315:
      return 30439;
    default:
      return 0;
  }
}

// Gives the place for the picture that OptionHighlightPictureId picks for the same control, so the
// two switches must cover the same controls.
PictureOffset OptionHighlightOffset(int control, const driverrecord::DeviceOptions& options) {
  switch (control) {
    case 1303:
      return {36, 81};
    case 1304:
      return options.Cassette2 != 0 ? PictureOffset{36, 96} : PictureOffset{36, 81};
    case 1305:
      // The highlight drops by 15 for each cassette already in place below the device: y is 81
      // with no Cassette2, 96 with it, and 111 once Cassette3 is there too.
      if (options.Cassette2 != 0 && options.Cassette3 != 0) return {36, 111};
      return options.Cassette2 != 0 ? PictureOffset{36, 96} : PictureOffset{36, 81};
    case 1306:
      return options.Cassette4 != 0 ? PictureOffset{36, 126} : PictureOffset{36, 111};
    case 1310:
      return {36, 96};
    case 1316:
      return {36, 111};
    case 1312:
      return {111, 34};
    case 1313:
      return {35, 36};
    case 1314:
    case 1315:
      return {8, 31};
    default:
      return {};
  }
}

UINT SheetPictureId(RuleRecord record) {
  if (!record) return 0;
  UINT id = 0;
  switch (record.Layout().NupLayout) {
    case kNupOff:
      id = 30450;
      break;
    case kNup2:
      id = 30451;
      break;
    case kNup4:
      id = 30452;
      break;
    case kNup8:
      id = 30453;
      break;
    default:
      return 0;
  }
  // The two additions are independent. Four-up on landscape paper with separator lines gives 30452
  // + 4 + 10 = 30466.
  if (!PaperPortrait(record)) id += 4;
  if (record.Layout().SeparatorLine == 1) id += 10;
  return id;
}

UINT BindingMarkPictureId(RuleRecord record, int side) {
  if (!record) return 0;
  const bool portrait = SheetPortrait(record);
  switch (record.Layout().BindingSide) {
    case kUpper:
      // The back of a sheet shows the mark of the opposite edge: upper in portrait is 30514, and
      // its back 30516 is the front picture of lower. That is why upper and left add 2 while right
      // and lower subtract 2.
      return Sided(portrait ? 30514 : 30510, side, 2);
    case kLeft:
      return Sided(portrait ? 30511 : 30515, side, 2);
    case kRight:
      return Sided(portrait ? 30513 : 30517, side, -2);
    case kLower:
      return Sided(portrait ? 30516 : 30512, side, -2);
    default:
      return 0;
  }
}

UINT StapleMarkPictureId(RuleRecord record, int side) {
  if (!record || record.Destination().Staple.On == 0) return 0;
  const bool portrait = SheetPortrait(record);
  const bool upper = record.Layout().BindingSide == kUpper;
  const auto pick = [portrait](UINT p, UINT l) { return portrait ? p : l; };
  switch (record.Destination().Staple.Position) {
    case 1:
      if (side == 0) return pick(30480, 30478);
      // For positions 1 and 2 the back depends on the binding edge. Bound at the top, it has a
      // picture of its own, 30484 in portrait for position 1; otherwise it borrows the front of
      // the other position, 30481.
      return upper ? pick(30484, 30482) : pick(30481, 30479);
    case 2:
      if (side == 0) return pick(30481, 30479);
      return upper ? pick(30485, 30483) : pick(30480, 30478);
    case 3:
      return Sided(pick(30474, 30470), side, 2);
    case 4:
      return Sided(pick(30475, 30471), side, 2);
    case 5:
      // Positions 4 and 5 mirror each other: in portrait the front of 5 is 30477, the back of 4,
      // and its back is 30475, the front of 4.
      return side == 0 ? pick(30477, 30473) : pick(30475, 30471);
    default:
      return 0;
  }
}

UINT PunchMarkPictureId(RuleRecord record, int side) {
  if (!record || record.Destination().Punch.On == 0) return 0;
  const bool portrait = SheetPortrait(record);
  struct Row {
    UINT portrait, landscape;
    int back;
  };
  // One row per punch position, 1 to 6. Rows 1 and 3 are each other's backs, as are rows 4 and 6:
  // 30495 + 2 = 30497 and 30497 - 2 = 30495. Rows 2 and 5 lead to back pictures that no row lists
  // as a front.
  static constexpr Row kRows[] = {{30495, 30491, 2}, {30494, 30490, 2}, {30497, 30493, -2},
                                  {30505, 30501, 2}, {30504, 30500, 2}, {30507, 30503, -2}};
  const INT position = record.Destination().Punch.Position;
  if (position < 1 || position > 6) return 0;
  const Row& row = kRows[position - 1];
  return Sided(portrait ? row.portrait : row.landscape, side, row.back);
}

UINT CoverBindingMarkPictureId(RuleRecord record) {
  if (!record) return 0;
  static constexpr std::array<UINT, 4> kIds = {30563, 30560, 30562, 30561};
  const INT side = record.Layout().BindingSide;
  if (side < kUpper || side > kLower) return 0;
  // The cover pictures for landscape lie 22 above the portrait ones: left is 30560, or 30582 in
  // landscape. CoverPunchMarkPictureId uses the same distance.
  return kIds[static_cast<std::size_t>(side)] + (SheetPortrait(record) ? 0 : 22);
}

UINT CoverStapleMarkPictureId(RuleRecord record) {
  if (!record || record.Destination().Staple.On == 0) return 0;
  static constexpr std::array<UINT, 5> kPortraitIds = {30576, 30580, 30581, 30574, 30578};
  // Each id is the portrait one plus 22, so the two tables must be changed together.
  static constexpr std::array<UINT, 5> kLandscapeIds = {30598, 30602, 30603, 30596, 30600};
  const INT position = record.Destination().Staple.Position;
  if (position < 1 || position > 5) return 0;
  return (SheetPortrait(record) ? kPortraitIds : kLandscapeIds)[static_cast<std::size_t>(position - 1)];
}

UINT CoverPunchMarkPictureId(RuleRecord record) {
  if (!record || record.Destination().Punch.On == 0) return 0;
  static constexpr std::array<UINT, 6> kIds = {30566, 30569, 30568, 30570, 30573, 30572};
  const INT position = record.Destination().Punch.Position;
  if (position < 1 || position > 6) return 0;
  return kIds[static_cast<std::size_t>(position - 1)] + (SheetPortrait(record) ? 0 : 22);
}

UINT PageNumberPictureId(RuleRecord record, int slot, int side) {
  if (!record || slot < 0) return 0;
  struct Row {
    int slots;
    UINT front, back;
  };
  // The back pictures follow directly after the front ones, one per slot. Four-up has 30526 to
  // 30529 in front and 30530 to 30533 behind, so slot 2 on the back is 30532.
  Row row{};
  switch (record.Layout().NupLayout) {
    case kNupOff:
      row = {1, 30520, 30521};
      break;
    case kNup2:
      row = {2, 30522, 30524};
      break;
    case kNup4:
      row = {4, 30526, 30530};
      break;
    case kNup8:
      row = {8, 30534, 30542};
      break;
    default:
      return 0;
  }
  // A slot past the layout's count would otherwise run into the next block.
  if (slot >= row.slots) return 0;
  return (side == 0 ? row.front : row.back) + static_cast<UINT>(slot);
}

PictureOffset PageNumberOffset(RuleRecord record, int slot) {
  if (!record) return {};
  static constexpr PictureOffset kOff[2][1] = {{{23, 14}}, {{34, 14}}};
  static constexpr PictureOffset k2[2][2] = {{{16, 14}, {58, 14}}, {{23, 13}, {23, 52}}};
  static constexpr PictureOffset k4[2][4] = {{{12, 15}, {42, 15}, {12, 53}, {42, 53}},
                                             {{16, 10}, {59, 10}, {16, 40}, {59, 40}}};
  static constexpr PictureOffset k8[2][8] = {
      {{8, 11}, {28, 11}, {48, 11}, {68, 11}, {8, 42}, {28, 42}, {48, 42}, {68, 42}},
      {{11, 9}, {42, 9}, {11, 27}, {42, 27}, {11, 48}, {42, 48}, {11, 68}, {42, 68}}};
  const bool portrait = PaperPortrait(record);
  const int row = portrait ? 0 : 1;
  std::span<const PictureOffset> table;
  // `d` is the number of columns and `c` the number of rows in the page grid. The tables list
  // their cells row by row, so a cell's index is row * d + column.
  int d = 1, c = 1;
  switch (record.Layout().NupLayout) {
    case kNupOff:
      table = kOff[row];
      break;
    case kNup2:
      table = k2[row];
      d = portrait ? 2 : 1;
      c = portrait ? 1 : 2;
      break;
    case kNup4:
      table = k4[row];
      d = 2;
      c = 2;
      break;
    case kNup8:
      table = k8[row];
      d = portrait ? 4 : 2;
      c = portrait ? 2 : 4;
      break;
    default:
      return {};
  }
  int permuted = slot;
  // PageOrder turns the reading position into a cell. Values other than 1 to 3 keep the order of
  // the table, rows from left to right.
  if (record.Layout().NupLayout != kNupOff && slot >= 0) {
    switch (record.Layout().PageOrder) {
      case 1:
        // Runs down the columns, starting at the left. In four-up, slot 1 gives 1 * 2 + 0 = 2, the
        // cell below the first.
        permuted = (slot % c) * d + slot / c;
        break;
      case 2:
        // Runs along the rows from right to left: in four-up, slot 0 gives cell 1 and slot 1 gives
        // cell 0.
        permuted = (slot / d + 1) * d - slot % d - 1;
        break;
      case 3:
        // Runs down the columns, starting at the right: in four-up, slots 0 and 1 give cells 1 and
        // 3.
        permuted = (slot % c + 1) * d - slot / c - 1;
        break;
      default:
        break;
    }
  }
  // Negative slots come here unpermuted and get the empty offset, as does slot 1 of a single-page
  // layout.
  if (permuted < 0 || permuted >= static_cast<int>(table.size())) return {};
  return table[static_cast<std::size_t>(permuted)];
}

int FinishingSlots(RuleRecord record) {
  if (!record) return 1;
  // The order of the tests sets the precedence: a booklet has six slots whatever else is chosen,
  // and a cover sheet overrides the page layout, so eight-up with a cover and no duplex still has
  // one.
  if (record.Layout().Booklet != 0) return 6;
  if (record.Paper().CoverSheet == 1) return record.Layout().Duplex == 1 ? 2 : 1;
  switch (record.Layout().NupLayout) {
    case kNup2:
      return 2;
    case kNup4:
      return 4;
    case kNup8:
      return 8;
    default:
      return 1;
  }
}

}  // namespace qx71xpui
