/*
 * Turns the values of a settings record into the display text of single lines. SettingsSummary
 * picks the field by label id and passes it to a helper that words it as on or off, looks it up in
 * a selection list, formats a number or finds a paper name. A text that comes back empty is
 * reported as no value, so a caller can tell a missing line from a filled one. Nothing is written
 * to the record.
 */
#include "settings_summary.h"

#include <algorithm>

#include "build_column.h"
#include "paper_list.h"
#include "platform/format.h"
#include "platform/text.h"
#include "selection_lists.h"
#include "ui_state.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

// Only 1 reads as on; 2 or -1 shows the off text.
std::u16string OnOff(INT flag) { return LoadUiText(flag == 1 ? 11007 : 11008); }

// The text of `value` in the list of control `list`; a value not in the list takes the first text.
std::u16string ListText(int list, INT value) {
  const auto items = SelectionList(list);
  // Without this check, front() below would be undefined for an empty list.
  if (items.empty()) return {};
  const auto it = std::ranges::find(items, value, &ListItem::value);
  return LoadUiText((it != items.end() ? *it : items.front()).textId);
}

// The format must take exactly one int, since nothing else is passed.
std::u16string Printf(const char* format, int value) { return platform::Utf8ToWide(platform::Format(format, value)); }

std::optional<std::u16string> NonEmpty(std::u16string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

// Outside the fax build, codes above 256 are looked up among the custom papers alone, never in the
// table. The search ends at the first entry with Id 0, so entries after a gap are not found.
std::optional<std::u16string> GetPaperName(INT code) {
  if (code > 256 && !FaxBuild()) {
    const CustomPaperList& list = CustomPapers();
    for (int i = 0; i < 50 && i < driverrecord::kCustomPaperSlots && list.entries[i].Id != 0; ++i) {
      const auto& entry = list.entries[i];
      // The name may fill all 32 characters without a terminator, so the end is the first null or
      // the end of the array.
      if (entry.Id == code) return NonEmpty(std::u16string(entry.Name, std::find(entry.Name, entry.Name + 32, u'\0')));
    }
    return std::nullopt;
  }
  for (const driverrecord::PaperTable& paper : CurrentPapers())
    if (paper.Code == code) return NonEmpty(LoadUiText(static_cast<UINT>(paper.NameId)));
  return std::nullopt;
}

std::optional<std::u16string> SettingsSummary(const SummaryRecord& record, UINT labelId) {
  const driverrecord::PaperSettings& paper = record.paper;
  switch (labelId) {
    case 13052:
      return GetPaperName(paper.PaperCode);
    // Uses the output paper whenever one is set. The printer build appends the paper type after a
    // space, and without a type text the whole line is dropped.
    case 13053: {
      const auto name = GetPaperName(paper.OutputPaper != -1 ? paper.OutputPaper : paper.PaperCode);
      if (FaxBuild() || !name) return name;
      const std::u16string type = ListText(kPaperTypeList, paper.PaperType);
      if (type.empty()) return std::nullopt;
      return *name + u" " + type;
    }
    // Zoom is kept in tenths of a percent: 1000 shows as "100 %", and 705 as "70 %" because the
    // division drops the rest.
    case 13054:
      return Printf("%d %%", paper.Zoom / 10);
    case 13055:
      return NonEmpty(OnOff(paper.Sort));
    case 13056:
      return NonEmpty(OnOff(paper.Shift));
    case 13057:
      return NonEmpty(ListText(kCombineList, record.layout.NupLayout));
    case 13058:
      return NonEmpty(OnOff(record.layout.Duplex));
    case 13059:
      return NonEmpty(LoadUiText(paper.Orientation == 1 ? 11106 : 11107));
    case 13060:
      return NonEmpty(ListText(kPaperSourceList, paper.PaperSource));
    case 13061:
      // The finisher decides which list gives the tray value its text.
      return NonEmpty(ListText(record.options.Finisher != 0 ? kFinisherTrayList : kOutputTrayList, paper.OutputTray));
    case 13062:
      return NonEmpty(record.destination.Staple.On != 1 ? OnOff(0)
                                                        : ListText(kStapleList, record.destination.Staple.Position));
    case 13063:
      return NonEmpty(record.destination.Punch.On != 1 ? OnOff(0)
                                                       : ListText(kPunchList, record.destination.Punch.Position));
    case 13064:
      return NonEmpty(LoadUiText(record.extended.FaxBrowser != 0 ? 12102 : 12103));
    case 13065: {
      // "Send", "Save in user box", else "Save in shared box".
      const INT item = record.extended.FaxItem;
      return NonEmpty(LoadUiText(item == 0 ? 12105 : item == 1 ? 12106 : 12107));
    }
    case 13066:
      return NonEmpty(OnOff(record.extended.FaxTxDocList));
    case 13067:
      return NonEmpty(OnOff(paper.CrissCross));
    case 13068:
      return Printf("%d", paper.Copies);
    case 13069:
      return NonEmpty(OnOff(record.quality.TonerSaving));
    case 13070:
      return NonEmpty(ListText(kResolutionList, record.quality.Resolution));
    case 13071:
      // A positive density gets an explicit sign: 2 shows "+2", 0 shows "0" and -1 shows "-1".
      return Printf(record.quality.Density > 0 ? "+%d" : "%d", record.quality.Density);
    case 13072:
      return NonEmpty(OnOff(record.securePrint));
    case 13073:
      return NonEmpty(LoadUiText(13073));
    case 13076:
      return NonEmpty(paper.CoverSheet != 1 ? OnOff(0) : ListText(kPaperSourceList, paper.CoverSource));
    default:
      return std::nullopt;
  }
}

}  // namespace qx71xpui
