/*
 * Answers a single capability query for a queue. Answer first settles a DEVMODE (the caller's own,
 * the stored settings or the defaults), then loads the custom papers into the shared list, then
 * fills the cached groups, and only then takes the paper table and switches on the capability. The
 * order matters, because the paper answers read the table and the bin answers read the cached
 * installed options. List answers return their count, and write their entries only when an output
 * is given.
 */
#include "capabilities.h"

#include <algorithm>
#include <cstring>

#include "build_column.h"
#include "devmode.h"
#include "driverrecord/settings.h"
#include "paper_list.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/text.h"
#include "queue_data.h"
#include "resources.h"
#include "ui_state.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

constexpr DWORD kGdiError = 0xFFFFFFFF;
// Slot widths in WCHARs, terminator included, that DC_BINNAMES and DC_PAPERNAMES prescribe for
// their arrays.
constexpr std::size_t kBinNameChars = 24;
constexpr std::size_t kPaperNameChars = 64;

// The bins in report order: DMBIN value, source code, and the installed option it needs.
struct BinRow {
  SHORT bin;
  INT source;
  INT driverrecord::DeviceOptions::*option;  // null: always there
};
// DC_BINS and DC_BINNAMES walk these same rows, so the nth name belongs to the nth bin number. The
// source code is the index into kSourceTextIds: bin 4 has source 6 and so gets the bypass text.
constexpr BinRow kBins[] = {
    {7, 0, nullptr},
    {4, 6, nullptr},
    {1, 1, nullptr},
    {3, 2, &driverrecord::DeviceOptions::Cassette2},
    {2, 3, &driverrecord::DeviceOptions::Cassette3},
    {257, 4, &driverrecord::DeviceOptions::Cassette4},
    {258, 5, &driverrecord::DeviceOptions::Cassette5},
    {11, 7, &driverrecord::DeviceOptions::LargeCapacityCabinet},
};
using namespace resources;
constexpr UINT kSourceTextIds[] = {IDS_SOURCE_AUTO,      IDS_SOURCE_CASSETTE1, IDS_SOURCE_CASSETTE2,
                                   IDS_SOURCE_CASSETTE3, IDS_SOURCE_CASSETTE4, IDS_SOURCE_CASSETTE5,
                                   IDS_SOURCE_BYPASS,    IDS_SOURCE_LCC};

// Clears the whole slot and copies at most chars - 1 characters, so the text stays terminated: a
// 24-character slot holds 23 characters of a longer name.
void PutText(WCHAR* slot, std::size_t chars, const std::u16string& text) {
  std::memset(slot, 0, chars * sizeof(WCHAR));
  std::copy_n(text.begin(), std::min(text.size(), chars - 1), slot);
}

}  // namespace

// "[" width "x" length " " unit "]" in the paper's own units.
std::u16string FormatPaperSize(bool inches, INT width, INT length) {
  const std::u16string unit = UiTextSourceOpen() ? LoadUiText(inches ? IDS_UNIT_INCH : IDS_UNIT_MM) : std::u16string();
  // 850 by 1100 in inches gives "[8.50x11.00 " and 2100 by 2970 in millimetres gives "[210.0x297.0
  // ", each followed by the unit and "]". The inch fractions are padded to two digits, so 805
  // reads 8.05 and not 8.5.
  const std::string text = inches
                               ? platform::Format("[%d%s%02dx%d%s%02d %s]", width / 100, ".", width % 100, length / 100,
                                                  ".", length % 100, platform::WideToUtf8(unit).c_str())
                               : platform::Format("[%d%s%dx%d%s%d %s]", width / 10, ".", width % 10, length / 10, ".",
                                                  length % 10, platform::WideToUtf8(unit).c_str());
  return platform::Utf8ToWide(text);
}

namespace {

std::u16string PaperName(const driverrecord::PaperTable& paper) {
  // Codes above 256 are custom papers, whose names come from the shared list instead of the string
  // resources. The list ends at its first entry with Id 0.
  if (paper.Code <= 256) return LoadUiText(static_cast<UINT>(paper.NameId));
  const CustomPaperList& list = CustomPapers();
  for (INT i = 0; i < driverrecord::kCustomPaperSlots && list.entries[i].Id != 0; ++i) {
    const auto& entry = list.entries[i];
    if (entry.Id != paper.Code) continue;
    std::u16string name(entry.Name, std::find(entry.Name, entry.Name + 32, u'\0'));
    name += u" " + FormatPaperSize(entry.Metric != 0, entry.Width, entry.Length);
    // The limit covers the name and the size together, so a long name loses the end of its size
    // text.
    if (name.size() > 32) name.resize(32);
    return name;
  }
  return u"CUSTOM?";
}

const driverrecord::DeviceOptions& InstalledOptions() {
  const CachedGroups& cached = Cached();
  return FaxBuild() ? cached.fax.DeviceOptions : cached.printer.DeviceOptions;
}

// The cached groups, filled from the queue's record when empty; the installed options are always
// the queue's own saved ones, so no other queue's cached choices decide its bins.
template <class F>
void FillCaches(const std::u16string& deviceName, HANDLE printer) {
  CachedGroups& cached = Cached();
  typename F::Record record{};
  StoredOrDefault(deviceName, printer, record);
  auto& target = [&]() -> auto& {
    if constexpr (F::kFax)
      return cached.fax;
    else
      return cached.printer;
  }
  ();
  // An already filled cache keeps its choices and takes just the device options and the
  // communication settings from the queue's record.
  if (!cached.filled) {
    target = record;
    cached.filled = true;
  } else {
    target.DeviceOptions = record.DeviceOptions;
    target.CommSettings = record.CommSettings;
  }
}

template <class F>
DWORD Answer(HANDLE printer, const std::u16string& deviceName, WORD capability, void* output, DEVMODEW* caller) {
  using Devmode = typename F::Devmode;
  Devmode devmode{};
  if (caller != nullptr) {
    // The copy below reads a whole driver DEVMODE, so one whose sizes declare less is refused. A
    // larger dmSize gets past this check, but is then replaced by the stored settings, because its
    // private part would not start where Devmode expects it.
    if (caller->dmSize < sizeof(DEVMODEW) || caller->dmDriverExtra < Column().privateSize) return kGdiError;
    std::memcpy(&devmode, caller, sizeof devmode);
    if (caller->dmSize != sizeof(DEVMODEW) || !ValidateDevmode(devmode)) {
      typename F::Record stored{};
      StoredOrDefault(deviceName, printer, stored);
      DevmodeFromPrinterData(devmode, &stored);
    }
  }
  CustomPaperList& list = CustomPapers();
  list.fromDevmode = false;
  const auto names = printer != nullptr ? ReadQueueNames(printer) : std::nullopt;
  if constexpr (!F::kFax) {
    if (caller != nullptr && devmode.Private.CustomPaperCount >= 1 &&
        devmode.Private.CustomPaperCount <= driverrecord::kCustomPaperSlots) {
      // The caller's custom papers are lent to the list for the LoadCustomPapers call alone; the
      // flag is lowered again right after it, so that later loads do not take them for current.
      std::copy(std::begin(devmode.Private.CustomPapers), std::end(devmode.Private.CustomPapers), list.entries.begin());
      list.fromDevmode = true;
      list.devmodeCount = devmode.Private.CustomPaperCount;
    }
    driverrecord::PrinterData scratch{};
    LoadCustomPapers(names ? names->driver : std::u16string(Column().driverName), printer, scratch);
    list.fromDevmode = false;
  }
  if (caller == nullptr) {
    typename F::Record defaults{};
    DefaultPrinterData(defaults);
    DevmodeFromPrinterData(devmode, &defaults);
    // DC_FIELDS is the one answer that reads the local DEVMODE, so this mask is what a query
    // without a DEVMODE gets.
    devmode.Public.dmFields = 0x13703;
  }
  // DevmodeFromPrinterData also writes the cached groups. Filling the caches after it puts the
  // queue's own installed options back before the bins are counted.
  FillCaches<F>(deviceName, printer);
  const bool fax = F::kFax;
  const auto papers = CurrentPapers();
  const DWORD paperCount = static_cast<DWORD>(papers.size());
  switch (capability) {
    case 1:  // DC_FIELDS
      return devmode.Public.dmFields;
    case 2:  // DC_PAPERS
      if (output != nullptr)
        for (DWORD i = 0; i < paperCount; ++i) static_cast<WORD*>(output)[i] = static_cast<WORD>(papers[i].DevmodeSize);
      return paperCount;
    case 3:  // DC_PAPERSIZE
      if (output != nullptr)
        for (DWORD i = 0; i < paperCount; ++i) {
          static_cast<LONG*>(output)[2 * i] = papers[i].Portrait.WidthMm;
          static_cast<LONG*>(output)[2 * i + 1] = papers[i].Portrait.HeightMm;
        }
      return paperCount;
    case 4:  // DC_MINEXTENT
      // Extents pack the length in the high word and the width in the low word, in tenths of a
      // millimetre: 4200 over 2970 below is 420 by 297 mm.
      return fax ? (1480u << 16 | 1000u) : (1400u << 16 | 900u);
    case 5:  // DC_MAXEXTENT
      return 4200u << 16 | 2970u;
    case 6:     // DC_BINS
    case 12: {  // DC_BINNAMES
      if (fax) return 0;
      const auto& options = InstalledOptions();
      DWORD count = 0;
      for (const BinRow& row : kBins) {
        // A bin that is not installed is skipped without being counted, so the output has no gaps
        // and the count matches what was written.
        if (row.option != nullptr && options.*row.option == 0) continue;
        if (output != nullptr) {
          if (capability == 6)
            static_cast<WORD*>(output)[count] = static_cast<WORD>(row.bin);
          else
            PutText(static_cast<WCHAR*>(output) + count * kBinNameChars, kBinNameChars,
                    LoadUiText(kSourceTextIds[row.source]));
        }
        ++count;
      }
      return count;
    }
    case 7:  // DC_DUPLEX
      return fax ? 0 : 1;
    case 8:  // DC_SIZE
      return sizeof(DEVMODEW);
    case 9:  // DC_EXTRA
      return static_cast<DWORD>(Column().privateSize);
    case 10:  // DC_VERSION
      return driverrecord::kSpecVersion;
    case 11:  // DC_DRIVER
      return 0x500;
    case 13: {  // DC_ENUMRESOLUTIONS
      static constexpr LONG kPrinter[] = {600, 600, 300, 300};
      static constexpr LONG kFax[] = {200, 200, 400, 400, 600, 600};
      const std::span<const LONG> pairs = fax ? std::span<const LONG>(kFax) : std::span<const LONG>(kPrinter);
      if (output != nullptr) std::copy(pairs.begin(), pairs.end(), static_cast<LONG*>(output));
      // The table holds X and Y pairs, and the answer counts pairs: four numbers are two
      // resolutions.
      return static_cast<DWORD>(pairs.size() / 2);
    }
    case 14:  // DC_FILEDEPENDENCIES
      return 0;
    case 15:  // DC_TRUETYPE
      return 1;
    case 16:  // DC_PAPERNAMES
      if (output != nullptr)
        for (DWORD i = 0; i < paperCount; ++i)
          PutText(static_cast<WCHAR*>(output) + i * kPaperNameChars, kPaperNameChars, PaperName(papers[i]));
      return paperCount;
    case 17:  // DC_ORIENTATION
      return 90;
    case 18:  // DC_COPIES
      return fax ? 1 : 999;
    case 20:  // DC_EMF_COMPLIANT
    case 22:  // DC_COLLATE
    case 27:  // DC_PRINTRATEUNIT
      return 1;
    case 29:  // DC_MEDIAREADY
      if (output != nullptr) {
        std::memset(output, 0, 64);
        // The one form reported as ready is the default paper of the measure system, not one read
        // from the device.
        const auto& paper = papers[static_cast<std::size_t>(DefaultPaperIndex(driverrecord::IsUsMeasure()))];
        PutText(static_cast<WCHAR*>(output), kPaperNameChars, LoadUiText(static_cast<UINT>(paper.NameId)));
      }
      return 1;
    case 30:  // DC_STAPLE
    case 32:  // DC_COLORDEVICE
      return 0;
    default:
      return kGdiError;
  }
}

}  // namespace

DWORD DeviceCapabilities(HANDLE printer, const std::u16string& deviceName, WORD capability, void* output,
                         DEVMODEW* devmode) {
  // The lookups on the way (the queue's stored user among them) may fail harmlessly; their errors
  // are not the answer's, so the caller's last error is kept.
  const DWORD callersError = GetLastError();
  // The destructor runs once the answer has been computed, whichever return Answer takes, so it
  // undoes the error codes set on the way.
  const struct KeepLastError {
    DWORD error;
    ~KeepLastError() { SetLastError(error); }
  } keep{callersError};
  return WithForms(
      [&](auto forms) { return Answer<decltype(forms)>(printer, deviceName, capability, output, devmode); });
}

}  // namespace qx71xpui
