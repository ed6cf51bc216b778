#pragma once

// The rules that keep a sheet's document settings consistent: with each other, with what a paper
// size and a paper type allow, and with the options installed on the device. A page writes a new
// value into the sheet's settings record and calls the rule named after that change; the rule
// corrects the fields that no longer fit and answers 1 when it changed any field, else 0, so the
// page knows whether to refresh all its controls. Predicates answer 1 for allowed.
//
// The rules work on either build's record (printer or fax form): they touch only the groups both
// forms share. A null record makes every rule answer 0 and every predicate 0, except
// `EffectiveOrientation` (1). The capability tables are the running build's; a paper code or a
// paper type without a row allows nothing. The rules keep no state and run on the sheet's thread.
//
// Codes: paper codes are the paper table's (above 256 a custom paper); sources 0 Auto, 1 to 5 the
// cassettes, 6 Bypass Tray, 7 Large Capacity Cabinet; orientation 1 portrait, 2 landscape;
// N-up 0 off, 1 2-up, 3 4-up, 5 8-up; binding side 0 Upper, 1 Left, 2 Right, 3 Lower and binding
// position 0 Left, 1 Right, 2 Upper, 3 Lower; staple positions 1 to 5, punch positions 1 to 6.
#include <cstddef>

#include "driverrecord/records.h"

namespace qx71xpui {

// Either build's settings record, or none.
class RuleRecord {
 public:
  RuleRecord(std::nullptr_t) {}
  RuleRecord(driverrecord::PrinterData* record)
      : RuleRecord(record ? &record->PaperSettings : nullptr, record ? &record->LayoutSettings : nullptr,
                   record ? &record->DeviceOptions : nullptr, record ? &record->DestinationSettings : nullptr) {}
  RuleRecord(driverrecord::fax::PrinterData* record)
      : RuleRecord(record ? &record->PaperSettings : nullptr, record ? &record->LayoutSettings : nullptr,
                   record ? &record->DeviceOptions : nullptr, record ? &record->DestinationSettings : nullptr) {}
  RuleRecord(driverrecord::PaperSettings* paper, driverrecord::LayoutSettings* layout,
             driverrecord::DeviceOptions* options, driverrecord::DestinationSettings* destination)
      : paper_(paper), layout_(layout), options_(options), destination_(destination) {}

  explicit operator bool() const { return paper_ != nullptr; }
  driverrecord::PaperSettings& Paper() const { return *paper_; }
  driverrecord::LayoutSettings& Layout() const { return *layout_; }
  driverrecord::DeviceOptions& Options() const { return *options_; }
  driverrecord::DestinationSettings& Destination() const { return *destination_; }

 private:
  driverrecord::PaperSettings* paper_ = nullptr;
  driverrecord::LayoutSettings* layout_ = nullptr;
  driverrecord::DeviceOptions* options_ = nullptr;
  driverrecord::DestinationSettings* destination_ = nullptr;
};

// Capability tables. Paper columns 1 to 17: 1 bypass tray, 2 source Auto, 3 a cassette, 4 the
// large capacity cabinet, 5 duplex, 7 the second output tray, 8 shift, 11 one-point staple, 12
// two-point staple along the short edge, 13 along the long edge, 14 two holes along the short
// edge, 15 along the long edge, 16 criss-cross, 17 duplex while fed from a cassette (6, 9 and 10
// are carried). A custom paper uses the custom size row in the printer build. Paper type columns
// 1 to 10 mean the same as paper columns 1 to 10.
INT GetPaperCapability(INT paper, INT column);
INT GetMediaCapability(INT type, INT column);
// The capability column of a paper source: 6 gives 1, 1 to 5 give 3, 7 gives 4, others 2.
INT SourceColumn(INT source);

// Booklet indexes 1 to 16 and their papers; -1 for another index, 0 for a paper without index.
INT BookletIndexToPaper(INT index);
INT PaperToBookletIndex(INT paper);
// Whether the paper is on the booklet list the Page Layout page offers.
bool IsBookletPaper(INT paper);

// `value` brought into the bounds (taken in either order); 1 when it was already inside.
INT ClampToRange(INT* value, INT a, INT b);

// Predicates and defaults.
INT EffectivePaper(RuleRecord record);
INT DefaultPaper(RuleRecord record);
INT EffectiveOrientation(RuleRecord record);
INT CassetteDuplexAllowed(INT paper);
INT SourceAcceptsPaper(RuleRecord record);
INT CoverSourceAcceptsPaper(RuleRecord record);
INT DuplexAllowed(RuleRecord record);
INT ShiftAllowed(RuleRecord record);
INT StapleAllowed(RuleRecord record);
INT PunchAllowed(RuleRecord record);
INT CrissCrossAllowed(RuleRecord record);
INT BookletBindingValid(RuleRecord record);
INT PageOrderValid(RuleRecord record);
INT PunchPaper(RuleRecord record);
INT DefaultStaplePosition(RuleRecord record);
INT DefaultPunchPosition(RuleRecord record);

// The rules, each after the change it is named for.
INT ApplyInstalledOptions(RuleRecord record);
INT OnPaperChanged(RuleRecord record);
INT OnOrientationChanged(RuleRecord record);
INT OnFitToPaperChanged(RuleRecord record);
INT OnPaperSourceChanged(RuleRecord record);
INT OnPaperTypeChanged(RuleRecord record);
INT OnCoverSheetChanged(RuleRecord record);  // 1 for any record
INT OnCombineChanged(RuleRecord record);
INT OnDuplexChanged(RuleRecord record);
INT OnBookletChanged(RuleRecord record);
INT OnBindingEdgeChanged(RuleRecord record);
INT OnSortChanged(RuleRecord record);
INT OnCrissCrossChanged(RuleRecord record);
INT OnShiftChanged(RuleRecord record);
INT OnOutputTrayChanged(RuleRecord record);
INT OnStapleChanged(RuleRecord record);
INT OnPunchChanged(RuleRecord record);

// The installed-option check boxes of the Device Options page, by control id.
inline constexpr INT kOptionCassette2 = 1303;
inline constexpr INT kOptionCassette3 = 1304;
inline constexpr INT kOptionCassette4 = 1305;
inline constexpr INT kOptionCassette5 = 1306;
inline constexpr INT kOptionLargeCapacityCabinet = 1310;
inline constexpr INT kOptionDuplexUnit = 1312;
inline constexpr INT kOptionTwoBinTray = 1313;
inline constexpr INT kOptionFinisher = 1314;
inline constexpr INT kOptionPunchUnit = 1315;
inline constexpr INT kOptionLargeCapacityCabinetBox2 = 1316;

// The click on check box `control` whose new state (checked or not) the page read: the option
// takes the state and the options that depend on it follow. Another control changes nothing.
void ApplyOptionClick(INT control, bool checked, RuleRecord record);
INT OnThirdCassetteChanged(RuleRecord record);
INT OnFourthCassetteChanged(RuleRecord record);
INT OnFifthCassetteChanged(RuleRecord record);

// The paper-source options a device model offers (its profile's [UI] keys).
struct OfferedOptions {
  bool Cassette2 = false;
  bool Cassette3 = false;
  bool Cassette4 = false;
  bool LargeCapacityCabinet = false;
};
// Clears (or implies) the installed options a newly chosen model does not offer.
INT ApplyModelOptions(const OfferedOptions& offered, RuleRecord record);

}  // namespace qx71xpui
