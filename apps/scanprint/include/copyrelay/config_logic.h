#pragma once

// The configuration sheet's rules apart from its widgets: the margin unit by the user's country,
// margins typed and shown in that unit, the passwords the device can take, the printers to offer,
// and the Folder Settings page's five entries with their Register/Edit and Erase.
#include <array>
#include <string>
#include <vector>

#include "copyrelay/tray_window.h"
#include "platform/types.h"

namespace copyrelay {

// Text ids of the sheet's refusals.
inline constexpr UINT IDS_NO_PRINTER = 500;
inline constexpr UINT IDS_FOLDER_REGISTERED = 501;
inline constexpr UINT IDS_BAD_PASSWORD = 503;
inline constexpr UINT IDS_NOT_USED = 213;
inline constexpr UINT IDS_USED = 214;

// Inches (false) for codes 1, 2, 50 to 59 and 500 to 599; millimetres otherwise.
bool IsMetricCountry(int code);

// A margin as typed: the number times 10 (mm) or 100 (inch), truncated, held to 0 ... 300 (mm) or
// 0 ... 118 (inch). Text that is no number counts as 0.
int ParseMargin(const std::string& text, bool metric);
// "%d.%d" of tenths of a mm, "%d.%02d" of hundredths of an inch.
std::string FormatMargin(int value, bool metric);
int MaxMargin(bool metric);

// A rectangle in Windows coordinates: right and bottom lie just outside.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect&) const = default;
};
// The margin preview's focus rectangle: the printable area of an A4 page (2100 x 2970 tenths of a
// mm, or 827 x 1169 hundredths of an inch) drawn over `client`.
PixelRect PrintableAreaRect(const Margins& margins, bool metric, const PixelRect& client);

// The password scrambles for the device under the place's key (account and the path registered).
bool IsRegistrablePassword(const std::string& password, const std::string& account, const std::string& path);

// The printers the detail dialog offers: the spooler's local queues, in its order.
std::vector<std::string> LocalPrinters();

struct FolderEntry {
  FolderRecord record;
  std::string text;  // the name, or texts 213 "Not used" / 214 "Used"
  bool checked = false;
};

class FolderPage {
 public:
  // Fills the five entries from the tray window's slots.
  void Fill(CTrayWnd& tray, bool metric);
  // Another computer's place cannot be taken.
  bool CanEdit(int entry) const;
  // Takes the detail dialog's values into entry `entry` for this computer (`local`); 501 when
  // another entry has the same folder (nothing changes), else 0.
  UINT Register(int entry, const FolderRecord& values, const std::string& local);
  // Frees the entry: ip, printer, folder and name cleared; account, password and margins kept.
  void Erase(int entry);

  std::array<FolderEntry, kPlaceCount>& Entries() { return entries_; }
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  SheetValues Values(const GeneralSettings& general, const NetworkSettings& network) const;

 private:
  std::array<FolderEntry, kPlaceCount> entries_;
  std::string local_;
  bool changed_ = false;
};

}  // namespace copyrelay
