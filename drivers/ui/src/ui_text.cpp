#include "ui_text.h"

#include <algorithm>
#include <iterator>

#include "resources.h"

namespace qx71xpui {

namespace {

struct Text {
  UINT id;
  const char16_t* text;
};

// clang-format off
constexpr Text kStringTable[] = {
    {resources::IDS_UNIT_MM, u"mm"}, {resources::IDS_UNIT_INCH, u"in"},
    {resources::IDS_SOURCE_AUTO, u"Auto"}, {resources::IDS_SOURCE_BYPASS, u"Bypass Tray"},
    {resources::IDS_SOURCE_CASSETTE1, u"1st Paper Cassette"}, {resources::IDS_SOURCE_CASSETTE2, u"2nd Paper Cassette"},
    {resources::IDS_SOURCE_CASSETTE3, u"3rd Paper Cassette"}, {resources::IDS_SOURCE_CASSETTE4, u"4th Paper Cassette"},
    {resources::IDS_SOURCE_CASSETTE5, u"5th Paper Cassette"}, {resources::IDS_SOURCE_LCC, u"Large Capacity Cabinet"},
    {15001, u"Letter (8.5 x 11 in)"}, {15002, u"Half Letter (5.5 x 8.5 in)"}, {15003, u"Legal (8.5 x 14 in)"},
    {15004, u"11x17 (11 x 17 in)"}, {15005, u"A3 (297 x 420 mm)"}, {15006, u"A4 (210 x 297 mm)"},
    {15007, u"A5 (148 x 210 mm)"}, {15008, u"A6 (105 x 148 mm)"}, {15009, u"B4 (257 x 364 mm)"},
    {15010, u"B5 (182 x 257 mm)"}, {15011, u"F4 (210 x 330 mm)"}, {15012, u"Executive (7.25 x 10.5 in)"},
    {15013, u"Postcard (100 x 148 mm)"}, {15015, u"DL (110 x 220 mm)"}, {15016, u"COM10 (4.125 x 9.5 in)"},
    {15017, u"Monarch (3.875 x 7.5 in)"}, {15018, u"Custom Paper"}, {15019, u"Folio"},
    {15021, u"8K (270 x 390 mm)"}, {15022, u"16K (195 x 270 mm)"},
};
// clang-format on

}  // namespace

std::u16string LoadUiText(UINT id) {
  const auto found = std::ranges::find(kStringTable, id, &Text::id);
  return found != std::end(kStringTable) ? std::u16string(found->text) : std::u16string();
}

bool UiTextSourceOpen() { return false; }

}  // namespace qx71xpui
