/*
 * Keeps a job's settings usable: it repairs a caller's DEVMODE value by value, or builds a fresh
 * one from the queue's record, then fits the result to the hardware installed. The record comes
 * from the queue through ReadPrinterData or from the defaults through InitDefaultRecord; in the
 * fax build both go through the fax form and are converted to the printer form, so the later steps
 * deal with one layout. ApplyInstalledOptions works on a DEVMODE already filled in, since it
 * switches off choices the options cannot serve. The methods keep no state between calls; results
 * go into the caller's structures.
 */
#include "settings.h"

#include <algorithm>
#include <cstring>

#include <memory>

#include "driver_files.h"
#include "driverrecord/device_profile.h"
#include "driverrecord/ugate_binding.h"
#include "fax_records.h"
#include "driverrecord/repair.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "paper_table.h"
#include "platform/profile.h"
#include "platform/spooler.h"

namespace qx71xpgd {

using driverrecord::DriverDevmode;
using driverrecord::Flag;
using driverrecord::In;
using driverrecord::PrinterData;
using driverrecord::Repair;
using driverrecord::RepairFinishing;

namespace {

// A paper code of the table or a custom id up to the last existing one.
bool KnownPaperCode(INT code, std::span<const Paper> papers, INT customCount) {
  // The search stops at the built-in papers, so custom papers further on in the table are judged
  // by the id range instead. With customCount 2 the first custom id and the one after it pass;
  // with 0 the range is empty and no custom id does.
  return PaperIndexOfCode(papers.first(std::min<std::size_t>(papers.size(), BuiltInPaperCount())), code) >= 0 ||
         In(code, driverrecord::kFirstCustomPaperId, driverrecord::kFirstCustomPaperId - 1 + customCount);
}

INT MarginLimit(INT inches) { return inches == 1 ? 118 : 300; }

// Looks at limit + 1 characters, so a text of exactly `limit` characters passes with its
// terminator at index `limit`. The buffer must be at least that long.
bool Terminated(const WCHAR* text, std::size_t limit) {
  return std::find(text, text + limit + 1, u'\0') != text + limit + 1;
}

// Clears the full capacity rather than the first character, so nothing of the rejected text stays
// behind in the DEVMODE.
void EmptyUnlessTerminated(WCHAR* text, std::size_t capacity, std::size_t limit) {
  if (!Terminated(text, limit)) std::fill(text, text + capacity, u'\0');
}

}  // namespace

// False comes from the structure check alone, before anything has been changed; past it, a bad
// value is replaced by a default and does not reject the DEVMODE. The order matters where one
// repaired value decides the range or default of another.
bool ValidateDevmode(DriverDevmode& devmode, std::span<const Paper> papers, bool usMeasure,
                     const std::u16string& driverIni) {
  if (!driverrecord::CheckDevmodeStructure(std::span(reinterpret_cast<const BYTE*>(&devmode), sizeof devmode),
                                           driverrecord::Build::Printer))
    return false;
  DEVMODEW& dm = devmode.Public;
  auto& p = devmode.Private;
  const INT customCount = p.CustomPaperCount;
  const INT measure = usMeasure ? 1 : 0;

  Repair<SHORT>(dm.dmOrientation, dm.dmOrientation == 1 || dm.dmOrientation == 2, 1);
  const bool knownSize =
      PaperIndexOfSize(papers.first(std::min<std::size_t>(papers.size(), BuiltInPaperCount())), dm.dmPaperSize) >= 0 ||
      In(dm.dmPaperSize, driverrecord::kFirstCustomPaperId, 256 + customCount);
  // The fallbacks are DMPAPER_LETTER (1) and DMPAPER_A4 (9).
  Repair<SHORT>(dm.dmPaperSize, knownSize, usMeasure ? 1 : 9);
  const SHORT bin = dm.dmDefaultSource;
  // These are the bins kBinOfIndex lists in ApplyInstalledOptions; 7 is DMBIN_AUTO, and 257 and
  // 258 lie in the range the platform leaves to drivers. A bin added here needs its place there
  // too.
  Repair<SHORT>(dm.dmDefaultSource, (bin >= 1 && bin <= 4) || bin == 7 || bin == 11 || bin == 257 || bin == 258, 7);
  Repair<SHORT>(dm.dmCollate, Flag(dm.dmCollate), 0);
  Repair<SHORT>(dm.dmScale, In(dm.dmScale, 25, 400), 100);
  const INT maxCopies = Column().maxCopies;
  Repair<SHORT>(dm.dmCopies, In(dm.dmCopies, 1, maxCopies), 1);
  // One resolution serves both directions, so whatever the caller put in dmYResolution is dropped.
  dm.dmPrintQuality = dm.dmYResolution = ResolutionOfQuality(dm.dmPrintQuality);
  dm.dmLogPixels = static_cast<WORD>(dm.dmPrintQuality);
  dm.dmColor = 1;
  Repair<SHORT>(dm.dmDuplex, In(dm.dmDuplex, 1, 3), 1);
  dm.dmTTOption = 1;

  auto& paper = p.PaperSettings;
  Repair(paper.Copies, In(paper.Copies, 1, maxCopies), 1);
  for (INT* flag : {&paper.Sort, &paper.OutputTray, &paper.Shift, &paper.FitToPaper, &paper.PaintApplication,
                    &paper.NotBlankPaperPrinting, &paper.CrissCross, &paper.GraphicEnhanced, &paper.CoverSheet})
    Repair(*flag, Flag(*flag), 0);
  // The order is held in two places, and a bad value resets both so that they agree.
  if (!Flag(paper.OutputOrder)) {
    paper.OutputOrder = 0;
    p.Header.OutputOrder = 0;
  }
  const INT paperDefault = usMeasure ? driverrecord::kLetterPaperCode : driverrecord::kA4PaperCode;
  Repair(paper.PaperCode, paper.PaperCode == -1 || KnownPaperCode(paper.PaperCode, papers, customCount), paperDefault);
  Repair(paper.CoverPaper, paper.CoverPaper == -1 || KnownPaperCode(paper.CoverPaper, papers, customCount),
         paperDefault);
  // Unlike the two papers above, a bad output paper falls back to -1 and not to the measure's
  // default.
  Repair(paper.OutputPaper, paper.OutputPaper == -1 || KnownPaperCode(paper.OutputPaper, papers, customCount), -1);
  Repair(paper.PaperSource, In(paper.PaperSource, 0, 7), 0);
  Repair(paper.PaperType, In(paper.PaperType, 0, 5), 0);
  Repair(paper.Orientation, In(paper.Orientation, 1, 2), 1);
  Repair(paper.UseOutputPaper, Flag(paper.UseOutputPaper), 0);
  Repair(paper.Zoom, In(paper.Zoom, 250, 4000), 1000);
  // Falls back to the page's own orientation, which must therefore be repaired first.
  Repair(paper.CoverOrientation, In(paper.CoverOrientation, 1, 2), paper.Orientation);

  auto& layout = p.LayoutSettings;
  driverrecord::RepairLayout(layout, paper);
  // The unit flag is repaired before the margins because it picks their limit. A flag of 7 with
  // usMeasure becomes 1, the limit is then 118, and a front margin of 200 becomes 0, not 118.
  Repair(layout.MarginInches, Flag(layout.MarginInches), measure);
  const INT marginLimit = MarginLimit(layout.MarginInches);
  Repair(layout.FrontMargin, In(layout.FrontMargin, 0, marginLimit), 0);
  if (layout.Duplex == 1) Repair(layout.BackMargin, In(layout.BackMargin, 0, marginLimit), 0);

  auto& quality = p.QualitySettings;
  Repair(quality.TonerSaving, Flag(quality.TonerSaving), 0);
  Repair(quality.Density, In(quality.Density, -50, 50), 0);
  Repair(quality.Resolution, In(quality.Resolution, 0, 3), FaxBuild() ? 0 : 3);
  Repair(quality.QualityCode, In(quality.QualityCode, 0, 3) || quality.QualityCode == 11, 1);

  auto& options = p.DeviceOptions;
  Repair(options.BypassTray, Flag(options.BypassTray), 1);
  // Zeroed first, so in the fax build a bad option flag falls back to 0, not installed.
  driverrecord::DeviceOptions installed{};
  // The fax build has no installed options.
  if (!FaxBuild()) driverrecord::ReadDeviceOptions(installed, driverIni);
  INT* flags[] = {
      &options.Cassette2,  &options.Cassette3, &options.Cassette4,  &options.Cassette5, &options.LargeCapacityCabinet,
      &options.DuplexUnit, &options.ShiftUnit, &options.TwoBinTray, &options.Finisher,  &options.PunchUnit};
  // Matched with `flags` by index: both lists must keep the same order and length.
  const INT* defaults[] = {&installed.Cassette2,
                           &installed.Cassette3,
                           &installed.Cassette4,
                           &installed.Cassette5,
                           &installed.LargeCapacityCabinet,
                           &installed.DuplexUnit,
                           &installed.ShiftUnit,
                           &installed.TwoBinTray,
                           &installed.Finisher,
                           &installed.PunchUnit};
  for (std::size_t i = 0; i < std::size(flags); ++i) Repair(*flags[i], Flag(*flags[i]), *defaults[i]);

  RepairFinishing(p.DestinationSettings.Staple, 5, measure);
  RepairFinishing(p.DestinationSettings.Punch, 6, measure);

  auto& user = p.AuthUserInfo;
  EmptyUnlessTerminated(user.User.DisplayName, std::size(user.User.DisplayName), driverrecord::kDisplayNameLimit);
  EmptyUnlessTerminated(user.User.UserName, std::size(user.User.UserName), driverrecord::kUserNameLimit);
  EmptyUnlessTerminated(user.User.UserGroup, std::size(user.User.UserGroup), driverrecord::kUserGroupLimit);
  EmptyUnlessTerminated(user.Password, std::size(user.Password), driverrecord::kPasswordLimit);
  Repair(user.SecurePrint, Flag(user.SecurePrint), 0);
  Repair(p.CommSettings.UsePort, Flag(p.CommSettings.UsePort), 0);
  // The port number is checked only while it is in use; 80 is the standard HTTP port.
  if (p.CommSettings.UsePort == 1) Repair(p.CommSettings.HttpPort, In(p.CommSettings.HttpPort, 0, 65535), 80);
  return true;
}

// `papers` must not be empty: the paper is looked up without a further check, at the record's
// index or the measure's default.
void DevmodeFromPrinterData(DriverDevmode& devmode, const PrinterData* record, std::span<const Paper> papers,
                            bool usMeasure) {
  const int fallbackIndex = MeasureDefaultIndex(papers, usMeasure);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.DriverVersion = driverrecord::kRendererDriverVersion;
  choices.ResolutionIndex = ResolutionIndexOfRecord(-1);
  INT paperIndex = fallbackIndex;
  // Saved before the structure is cleared, as the one value carried over from the old contents.
  const INT countryCode = devmode.Private.Header.CountryCode;
  std::memset(&devmode, 0, sizeof devmode);
  if (record != nullptr) {
    // Works on a copy because the cover takes over the page's paper and orientation here, while
    // the caller's record must stay as it is.
    PrinterData copy = *record;
    copy.PaperSettings.CoverPaper = copy.PaperSettings.PaperCode;
    copy.PaperSettings.CoverOrientation = copy.PaperSettings.Orientation;
    driverrecord::CopyGroupsToDevmode(copy, devmode);
    driverrecord::CopyCustomPapersToDevmode(copy, devmode);
    if (record->PaperIndex >= 0 && static_cast<std::size_t>(record->PaperIndex) < papers.size())
      paperIndex = record->PaperIndex;
    choices.SourceIndex = In(record->SourceIndex, 0, 8) ? record->SourceIndex : 8;
    choices.Landscape = record->Landscape == 1;
    // Clamped, not reset: a count above the maximum becomes the maximum, where ValidateDevmode
    // would go back to 1.
    choices.Copies = std::clamp(record->DefaultCopies, 1, Column().maxCopies);
    choices.Collate = record->Collate == 1;
    choices.ResolutionIndex = ResolutionIndexOfRecord(record->ResolutionIndex);
    choices.Option1 = In(record->PrintOption1, 0, 2) ? record->PrintOption1 : 1;
    choices.Option2 = In(record->PrintOption2, 0, 1) ? record->PrintOption2 : 0;
    choices.OutputOrder = record->OutputOrder == 1;
  }
  const Paper& paper = papers[static_cast<std::size_t>(paperIndex)];
  choices.Paper.PaperSize = paper.DevmodeSize;
  // Landscape swaps the sides: a paper of 2100 by 2970 is given as 2970 by 2100.
  choices.Paper.Width = choices.Landscape ? paper.Length : paper.Width;
  choices.Paper.Length = choices.Landscape ? paper.Width : paper.Length;
  choices.Paper.FormName = BuiltInFormName(paper.DevmodeSize);
  choices.CountryCode = countryCode;
  driverrecord::FillPublicDevmode(&devmode, choices);
  // Comes last, after the record's groups have been copied in, so no later step can bring a
  // password back.
  driverrecord::ScrubPassword(devmode);
}

void InitDefaultRecord(PrinterData& record, bool usMeasure) {
  if (!FaxBuild()) {
    driverrecord::InitDefaultPrinterData(record, DriverIni(), usMeasure);
    return;
  }
  auto fax = std::make_unique<driverrecord::fax::PrinterData>();
  driverrecord::InitDefaultPrinterData(*fax, usMeasure);
  ToPrinterForm(*fax, record);
}

bool ReadPrinterData(const std::u16string& printerName, HANDLE printer, PrinterData& record) {
  if (FaxBuild()) {
    auto fax = std::make_unique<driverrecord::fax::PrinterData>();
    if (!driverrecord::ReadStoredPrinterData(printer, *fax)) return false;
    ToPrinterForm(*fax, record);
  } else if (!driverrecord::ReadStoredPrinterData(printer, record)) {
    return false;
  }
  // The stored user and password are wiped before the current user is asked for, so whatever
  // GetAuthUserInfo does not fill in stays empty instead of showing the stored user.
  std::memset(&record.AuthUserInfo.User, 0, sizeof record.AuthUserInfo.User);
  std::memset(record.AuthUserInfo.Password, 0, sizeof record.AuthUserInfo.Password);
  driverrecord::GetAuthUserInfo(printerName, record.AuthUserInfo);
  return true;
}

void ApplyInstalledOptions(DriverDevmode& devmode, const PrinterData& record, int profileIndex) {
  auto& p = devmode.Private;
  p.DeviceOptions = record.DeviceOptions;
  const auto& o = p.DeviceOptions;
  // Bin 3 (DMBIN_MIDDLE) belongs to Cassette2 and bin 2 (DMBIN_LOWER) to Cassette3, so the numbers
  // cross. Bins without a clause, such as 1, 4 and 7, count as present.
  auto trayMissing = [&](SHORT bin) {
    return (bin == 3 && !o.Cassette2) || (bin == 2 && !o.Cassette3) || (bin == 257 && !o.Cassette4) ||
           (bin == 258 && !o.Cassette5) || (bin == 11 && !o.LargeCapacityCabinet);
  };
  if (trayMissing(devmode.Public.dmDefaultSource)) devmode.Public.dmDefaultSource = 7;
  // Turns a CoverSource index into its bin. Index 5 is bin 258; without Cassette5 the cover moves
  // to index 6, which is bin 4 and has no option to be missing.
  static constexpr SHORT kBinOfIndex[] = {7, 1, 3, 2, 257, 258, 4, 11};
  const INT cover = p.PaperSettings.CoverSource;
  if (In(cover, 0, 7) && trayMissing(kBinOfIndex[cover])) p.PaperSettings.CoverSource = 6;
  if (!o.DuplexUnit) {
    p.LayoutSettings.Duplex = 0;
    p.LayoutSettings.Booklet = 0;
  }
  // With a finisher neither branch applies. The two-bin tray alone keeps the choice of output tray
  // but loses shift and staple; with neither unit the tray choice goes too.
  if (o.TwoBinTray && !o.Finisher) {
    p.PaperSettings.Shift = 0;
    p.DestinationSettings.Staple.On = 0;
  } else if (!o.TwoBinTray && !o.Finisher) {
    p.PaperSettings.OutputTray = 0;
    p.PaperSettings.Shift = 0;
    p.DestinationSettings.Staple.On = 0;
  }
  if (o.Finisher) p.PaperSettings.CrissCross = 0;
  if (!o.PunchUnit) p.DestinationSettings.Punch.On = 0;
  // A missing Shift entry reads as the default 0, so a profile has to enable shift explicitly; it
  // cannot turn on what was cleared above.
  if (driverrecord::ProfilesInUse(DriverIni()) && profileIndex >= 0 &&
      GetPrivateProfileIntW(u"UI", u"Shift", 0, driverrecord::ProfileIni(DriverIni(), profileIndex).c_str()) == 0)
    p.PaperSettings.Shift = 0;
  p.CommSettings = record.CommSettings;
}

// Contrast 0 leaves the curve untouched, ends included. Otherwise the ends are pinned to 254 and 1
// and the cells between are shifted: with four cells 250, 240, 100, 5 and contrast 20 the result
// is 254, 254, 120, 1. Entries past the cell count are not changed.
void AdjustToneCurve(driverrecord::DitherDefinition& dither, int contrast) {
  if (contrast == 0) return;
  const int n = std::clamp<int>(dither.CellCount, 1, 256);
  dither.ToneCurve[0] = 254;
  for (int i = 1; i < n - 1; ++i)
    dither.ToneCurve[i] = static_cast<BYTE>(std::clamp(dither.ToneCurve[i] + contrast, 1, 254));
  dither.ToneCurve[n - 1] = 1;
}

bool PortPrintsOnePagePerSheet(const std::u16string& port) {
  auto lower = port.substr(0, 7);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; });
  return lower == u"http://" || port.starts_with(u"\\\\") || port == u"FILE:";
}

}  // namespace qx71xpgd
