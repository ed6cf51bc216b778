/*
 * Holds the settings dialogs' rules without any widgets: margin units and limits, the preview
 * rectangle, the printer list and the table of folder places. FolderPage::Fill copies the tray's
 * slots into entries, Register and Erase change those entries and set the changed flag, and Values
 * packs them with the other pages' settings. Margins are whole numbers, tenths of a millimetre
 * when metric and hundredths of an inch otherwise, so the metric flag has to match the values it
 * goes with.
 */
#include "copyrelay/config_logic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "copyrelay/texts.h"
#include "platform/ascii.h"
#include "platform/locale.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace copyrelay {

bool IsMetricCountry(int code) {
  return !(code == 1 || code == 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599));
}

// 30.0 mm, or 1.18 inch, which is just under that.
int MaxMargin(bool metric) { return metric ? 300 : 118; }

int ParseMargin(const std::string& text, bool metric) {
  const double number = std::strtod(text.c_str(), nullptr);
  const double scaled = number * (metric ? 10 : 100);
  // Written as a negated test so that NaN ends here too, along with zero, negative numbers and
  // text without a number. The cap below is applied before the cast, so a huge input can't
  // overflow the int: metric "12.5" gives 125 and "99" gives 300.
  if (!(scaled > 0)) return 0;
  return int(std::min<double>(scaled, MaxMargin(metric)));
}

// Expects a value of 0 or more: 125 gives "12.5" when metric, and 5 gives "0.05" in inches.
std::string FormatMargin(int value, bool metric) {
  char text[32];
  if (metric)
    std::snprintf(text, sizeof text, "%d.%d", value / 10, value % 10);
  else
    std::snprintf(text, sizeof text, "%d.%02d", value / 100, value % 100);
  return text;
}

PixelRect PrintableAreaRect(const Margins& margins, bool metric, const PixelRect& client) {
  // An A4 page in margin units. Multiplying before dividing keeps the integer result from dropping
  // to 0: a metric left margin of 100 on a client 90 wide is 100 * 90 / 2100 = 4, which puts the
  // left edge at 5; the same right margin puts the right edge at 83.
  const int pageWidth = metric ? 2100 : 827, pageHeight = metric ? 2970 : 1169;
  const int width = client.right - client.left, height = client.bottom - client.top;
  return {margins.left * width / pageWidth + client.left + 1, margins.top * height / pageHeight + client.top + 1,
          client.right - margins.right * width / pageWidth - 3,
          client.bottom - margins.bottom * height / pageHeight - 3};
}

bool IsRegistrablePassword(const std::string& password, const std::string& account, const std::string& path) {
  return ScrambleAgentPassword(password, account, path).has_value();
}

std::vector<std::string> LocalPrinters() {
  DWORD needed = 0, returned = 0;
  // This call only asks for the size; the second one fills the buffer. The names it returns point
  // into that buffer, so they are copied out before it goes.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed + 1);
  std::vector<std::string> names;
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned)) return names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) names.push_back(platform::WideToAnsi(printers[i].pPrinterName));
  return names;
}

void FolderPage::Fill(CTrayWnd& tray, bool metric) {
  local_ = tray.LocalAddress();
  for (int i = 0; i < kPlaceCount; ++i) {
    const FolderSlot& slot = tray.Slot(i);
    FolderEntry& entry = entries_[std::size_t(i)];
    entry = {};
    entry.record.margins = DefaultMargins(metric);
    entry.record.ip = slot.ip;
    // An empty address is a free place, and this computer's address is one of its own; both are
    // checked and can be edited. A place with another address keeps only that address and default
    // margins, and stays unchecked.
    if (slot.ip.empty()) {
      entry.text = ResourceText(IDS_NOT_USED);
      entry.checked = true;
    } else if (!platform::AsciiEqualsNoCase(slot.ip, local_)) {
      entry.text = ResourceText(IDS_USED);
    } else {
      entry.record = {slot.printer, slot.name, slot.folder, slot.ip, slot.account, slot.password, slot.margins};
      entry.text = slot.name;
      entry.checked = true;
    }
  }
}

bool FolderPage::CanEdit(int entry) const {
  const std::string& ip = entries_[std::size_t(entry)].record.ip;
  return ip.empty() || platform::AsciiEqualsNoCase(ip, local_);
}

// Returns 0, or the string id of the warning, in which case nothing has been changed. Folders are
// compared without ASCII case, so "C:\Scan" clashes with "c:\scan", but an entry never clashes
// with itself. Empty folders are left out, since unused places all have one.
UINT FolderPage::Register(int entry, const FolderRecord& values, const std::string& local) {
  for (int i = 0; i < kPlaceCount; ++i)
    if (i != entry && !values.folder.empty() &&
        platform::AsciiEqualsNoCase(entries_[std::size_t(i)].record.folder, values.folder))
      return IDS_FOLDER_REGISTERED;
  FolderEntry& target = entries_[std::size_t(entry)];
  target.record = values;
  target.record.ip = local;
  target.text = values.name;
  target.checked = true;
  changed_ = true;
  return 0;
}

void FolderPage::Erase(int entry) {
  FolderEntry& target = entries_[std::size_t(entry)];
  // The empty address is what makes the place free, so CanEdit allows a new registration in it.
  target.record.ip.clear();
  target.record.printer.clear();
  target.record.folder.clear();
  target.record.name.clear();
  target.text = ResourceText(IDS_NOT_USED);
  target.checked = true;
  changed_ = true;
}

SheetValues FolderPage::Values(const GeneralSettings& general, const NetworkSettings& network) const {
  SheetValues values;
  values.general = general;
  values.network = network;
  for (int i = 0; i < kPlaceCount; ++i) values.records[std::size_t(i)] = entries_[std::size_t(i)].record;
  return values;
}

}  // namespace copyrelay
