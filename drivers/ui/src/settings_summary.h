#pragma once

// The lines of the "Setting Information" panel: for a label id, the text of the value it names
// in a settings record, in the running build's lists and texts.
#include <optional>
#include <string>

#include "driverrecord/records.h"
#include "platform/types.h"

namespace qx71xpui {

// The groups of either build's record that the summary reads.
struct SummaryRecord {
  const driverrecord::PaperSettings& paper;
  const driverrecord::LayoutSettings& layout;
  const driverrecord::QualitySettings& quality;
  const driverrecord::DeviceOptions& options;
  const driverrecord::DestinationSettings& destination;
  const driverrecord::ExtendedSettings& extended;
  INT securePrint;
};
template <class Record>
SummaryRecord SummaryOf(const Record& record) {
  return {record.PaperSettings,       record.LayoutSettings,   record.QualitySettings,         record.DeviceOptions,
          record.DestinationSettings, record.ExtendedSettings, record.AuthUserInfo.SecurePrint};
}

// The text of the line `labelId`; none when the id names no line or its value has no text.
std::optional<std::u16string> SettingsSummary(const SummaryRecord& record, UINT labelId);
// The name of paper `code`: a custom paper's name, else the table's text; none when unknown.
std::optional<std::u16string> GetPaperName(INT code);

}  // namespace qx71xpui
