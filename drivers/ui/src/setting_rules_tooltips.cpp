/*
 * Pairs the controls of each page with the texts of their tips and loads a text on request.
 * TooltipRows returns a view of a constant table, so the rows stay valid for the whole run and
 * need no copy. A row then goes to TooltipText, as AddControlTooltip does, and the UI text is
 * loaded at that moment.
 */
#include "qx71xpui/setting_rules_tooltips.h"

#include "ui_text.h"

namespace qx71xpui {

namespace {

// Counted in UTF-16 units, not bytes.
constexpr std::size_t kTooltipTextLimit = 1023;

// clang-format off
constexpr TooltipRow kPrintQuality[] = {
    {1201, 20830}, {1204, 20831}, {1202, 20832}, {1203, 20833}, {1205, 20850}, {1220, 20851}, {1206, 20852},
    {1211, 20870}, {1221, 20871}, {1214, 20876}, {1212, 20878}, {1219, 20879}, {1213, 20877}, {1215, 20873},
    {1216, 20872}, {1217, 20874}, {1218, 20875}, {1228, 21010}, {1228, 21011}, {1001, 21530}, {1002, 21500}};
constexpr TooltipRow kDestination[] = {
    {1253, 20890}, {1256, 20831}, {1254, 20892}, {1255, 20893}, {1274, 20900}, {1277, 20901}, {1275, 20902},
    {1276, 20903}, {1257, 20910}, {1260, 20911}, {1258, 20912}, {1259, 20913}, {1251, 20930}, {1252, 20931},
    {1261, 20950}, {1269, 20951}, {1262, 20952}, {1263, 20953}, {1265, 20970}, {1270, 20971}, {1266, 20972},
    {1267, 20973}, {1001, 21540}, {1002, 21500}};
constexpr TooltipRow kDeviceOptions[] = {
    {1301, 20000}, {1303, 20002}, {1304, 20003}, {1305, 20004}, {1310, 20006}, {1311, 20007}, {1312, 20008},
    {1313, 20009}, {1314, 20010}, {1315, 20011}};
constexpr TooltipRow kExtendedFunctions[] = {
    {1651, 23100}, {1652, 23101}, {1653, 23102}, {1654, 23103}, {1655, 23104}, {1656, 23105}, {1657, 23106},
    {1658, 23107}, {1659, 23108}, {1003, 21560}, {1002, 21500}};
// Controls 1 and 2 are the OK and Cancel buttons, which the widget code looks up by name instead
// of by number.
constexpr TooltipRow kAdvancedOptions[] = {{1701, 21031}, {1702, 21032}, {1, 21034}, {2, 21033}};
constexpr TooltipRow kCoverSheet[] = {{1901, 23200}, {1902, 23201}, {1, 23202}, {2, 23203}};
constexpr TooltipRow kOther[] = {{1001, 21570}, {1002, 21500}};
// clang-format on

}  // namespace

// Row order matters where a control appears twice: kPrintQuality lists 1228 with 21010 and then
// 21011, and setToolTip replaces the earlier text, so applying the rows in order leaves 21011.
std::span<const TooltipRow> TooltipRows(TooltipPage page) {
  switch (page) {
    case TooltipPage::PrintQuality:
      return kPrintQuality;
    case TooltipPage::Destination:
      return kDestination;
    case TooltipPage::DeviceOptions:
      return kDeviceOptions;
    case TooltipPage::ExtendedFunctions:
      return kExtendedFunctions;
    case TooltipPage::AdvancedOptions:
      return kAdvancedOptions;
    case TooltipPage::CoverSheet:
      return kCoverSheet;
    case TooltipPage::Other:
      return kOther;
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new page lacks a case.
  return {};
}

std::u16string TooltipText(const TooltipRow& row) {
  std::u16string text = LoadUiText(row.textId);
  if (text.size() > kTooltipTextLimit) text.resize(kTooltipTextLimit);
  return text;
}

}  // namespace qx71xpui
