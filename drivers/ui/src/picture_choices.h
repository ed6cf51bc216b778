#pragma once

// Which bitmap of the module each preview picture shows for a settings record: the small icons
// beside the controls, the device with its installed options and the highlight of one option, the
// sheets of the Finishing panel with their marks and page numbers. Each answers a bitmap id, 0 for
// none (also for a null record). Side 0 is the front of a sheet, 1 its back.
#include "platform/types.h"
#include "qx71xpui/setting_rules.h"

namespace qx71xpui {

struct PictureOffset {
  int x = 0;
  int y = 0;
  bool operator==(const PictureOffset&) const = default;
};

// The key colour of every preview bitmap: its pixels leave what lies below unchanged.
inline constexpr unsigned kPictureKeyRed = 0, kPictureKeyGreen = 128, kPictureKeyBlue = 128;

// The icon of control `control`; `faxItem` and `securePrint` are ExtendedSettings.FaxItem and
// AuthUserInfo.SecurePrint.
UINT IconPictureId(int control, RuleRecord record, INT faxItem, INT securePrint);
UINT PageOrderPictureId(int control, RuleRecord record);
UINT BindingMarginPictureId(int control, RuleRecord record);
UINT DevicePictureId(const driverrecord::DeviceOptions& options);
UINT OptionHighlightPictureId(int control, const driverrecord::DeviceOptions& options);
PictureOffset OptionHighlightOffset(int control, const driverrecord::DeviceOptions& options);
UINT SheetPictureId(RuleRecord record);
UINT BindingMarkPictureId(RuleRecord record, int side);
UINT StapleMarkPictureId(RuleRecord record, int side);
UINT PunchMarkPictureId(RuleRecord record, int side);
UINT CoverBindingMarkPictureId(RuleRecord record);
UINT CoverStapleMarkPictureId(RuleRecord record);
UINT CoverPunchMarkPictureId(RuleRecord record);
UINT PageNumberPictureId(RuleRecord record, int slot, int side);
// Where page `slot`'s number lies on its sheet, the slot first permuted by the page order.
PictureOffset PageNumberOffset(RuleRecord record, int slot);
// The page slots the Finishing panel shows: 6 for a booklet, else 1 or 2 with a cover sheet (2
// with duplex), else the pages on one side of a sheet.
int FinishingSlots(RuleRecord record);

}  // namespace qx71xpui
