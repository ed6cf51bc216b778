// Everything the PDEV prints with, resolved from the DEVMODE, the queue's record, the driver INI
// and the further printer data values.
#include <algorithm>
#include <cstring>

#include "driver_files.h"
#include "driverrecord/device_profile.h"
#include "driverrecord/ugate_binding.h"
#include "driverrecord/custom_paper_file.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "paper_table.h"
#include "platform/spooler.h"
#include "settings.h"

namespace qx71xpgd {

namespace {

// The booklet's paper by its choice; 14 and 17 keep the paper's own code.
INT BookletPaperCode(INT booklet, INT paperCode) {
  // Slot 0 is a filler, as booklet 0 means no booklet. Code 0 is a real paper (choice 6 gives it),
  // so a missing code is marked by -1 and tested with >= 0.
  static constexpr INT kCodes[] = {-1, 3, 12, 4, 11, 6, 0, 1, 2, 8, 9, 14, 13, 18, -1, 20, 21, -1};
  return booklet >= 1 && booklet <= 17 && kCodes[booklet] >= 0 ? kCodes[booklet] : paperCode;
}

// Swaps 0 and 2 and sends other codes to 1, so that the DEVMODE's code can go through OptionCode1
// as an index, the way the record's PrintOption1 does.
INT PriorityIndexOfCode(INT code) { return code == 0 ? 2 : code == 2 ? 0 : 1; }

}  // namespace

// Works in layers: the queue's record gives the base values, a DEVMODE overrides them, and port
// limits and the booklet come last. The paper table has to be built before the DEVMODE is read,
// because paper sizes and codes are resolved to indexes in it.
void MatchPaperForm(Pdev& pdev, const driverrecord::DriverDevmode* devmode) {
  Settings& s = pdev.Resolved;
  const std::u16string printerName = pdev.PrinterName;
  const bool usMeasure = driverrecord::IsUsMeasure();

  // Country code: the DEVMODE's (-1 counts as 1), else the printer data pair, else 1.
  if (devmode != nullptr) {
    s.CountryCode = devmode->Private.Header.CountryCode == -1 ? 1 : devmode->Private.Header.CountryCode;
  } else {
    const auto stored = driverrecord::ReadPrinterDataPair(pdev.Printer, driverrecord::PairKind::CountryCode);
    const auto code = stored ? driverrecord::ParseCountryCode(*stored) : std::nullopt;
    s.CountryCode = code.value_or(1);
  }

  driverrecord::PrinterData& record = s.Record;
  if (!ReadPrinterData(printerName, pdev.Printer, record)) InitDefaultRecord(record, usMeasure);

  pdev.CustomCount = 0;
  if (FaxBuild()) {
    // The fax build has no custom papers.
  } else if (devmode != nullptr && devmode->Public.dmDriverExtra == driverrecord::kPrivateSize &&
             devmode->Private.CustomPaperCount >= 1 &&
             devmode->Private.CustomPaperCount <= driverrecord::kCustomPaperSlots) {
    // The count was checked against kCustomPaperSlots because it bounds this copy into
    // pdev.Custom. A DEVMODE with a count of 0 or another private size falls through to the
    // queue's file instead.
    pdev.CustomCount = devmode->Private.CustomPaperCount;
    std::copy_n(devmode->Private.CustomPapers, pdev.CustomCount, pdev.Custom);
  } else if (const auto name = driverrecord::ReadSettingsValue(pdev.Printer)) {
    // The user's own papers from the file the interface DLL keeps for the queue.
    if (const auto file = driverrecord::CustomPaperFilePath(pdev.DriverName, *name)) {
      const auto papers = driverrecord::ReadCustomPapers(*file);
      pdev.CustomCount = static_cast<INT>(papers.size());
      std::copy(papers.begin(), papers.end(), pdev.Custom);
    }
  }
  pdev.PaperCount = BuildPaperTable(std::span(pdev.Custom, static_cast<std::size_t>(pdev.CustomCount)), pdev.Papers);
  const std::span<const Paper> papers(pdev.Papers, static_cast<std::size_t>(pdev.PaperCount));

  // The record's paper index is taken unchecked here; the range test after the DEVMODE block
  // covers it.
  s.PaperIndex = record.PaperIndex;
  s.SourceIndex = record.SourceIndex;
  s.Landscape = record.Landscape == 1;
  s.Copies = std::clamp(record.DefaultCopies, 1, Column().maxCopies);
  s.Collate = record.Collate == 1;
  s.ResolutionIndex = ResolutionIndexOfRecord(record.ResolutionIndex);
  s.PriorityCode = driverrecord::OptionCode1(record.PrintOption1);
  if (devmode != nullptr) {
    // dm refers into this copy, so the print quality read further down is the one left after
    // ApplyInstalledOptions, not necessarily the caller's.
    driverrecord::DriverDevmode copy = *devmode;
    const DEVMODEW& dm = copy.Public;
    const int bySize = PaperIndexOfSize(papers, dm.dmPaperSize);
    // An unknown paper size falls back to Letter whatever the measure; usMeasure only counts in
    // the range test below.
    s.PaperIndex = bySize >= 0 ? bySize : MeasureDefaultIndex(papers, true);
    s.Landscape = dm.dmOrientation == 2;
    s.SourceIndex = SourceIndexOfBin(dm.dmDefaultSource);
    s.Copies = std::clamp<INT>(dm.dmCopies, 1, Column().maxCopies);
    s.PriorityCode = driverrecord::OptionCode1(PriorityIndexOfCode(copy.Private.Header.OptionCode1));
    s.Collate = copy.Private.Header.Collate != 0;
    ApplyInstalledOptions(copy, record, driverrecord::ProfileIndex(pdev.Printer, DriverIni()));
    // Saved before CopyGroupsFromDevmode replaces the groups. On a port whose name starts with two
    // backslashes, a DEVMODE without secure print gets the queue's own user details back.
    const driverrecord::AuthUserInfo stored = record.AuthUserInfo;
    driverrecord::CopyGroupsFromDevmode(copy, record);
    if (std::u16string_view(pdev.PortName).starts_with(u"\\\\") && copy.Private.AuthUserInfo.SecurePrint == 0)
      record.AuthUserInfo = stored;
    // The DEVMODE the caller gave carries no password: the queue's user has it.
    driverrecord::FillPassword(printerName, record.AuthUserInfo);
    s.ResolutionIndex = IndexOfResolution(ResolutionOfQuality(dm.dmPrintQuality));
    // The cover's source is preset only while no job is in progress; within a job StartPage picks
    // the tray page by page.
    if (!JobInProgress() && record.PaperSettings.CoverSheet != 0) s.SourceIndex = record.PaperSettings.CoverSource;
  }
  // Must precede the subscript into pdev.Papers below: a stored index can point past the end once
  // the queue has fewer custom papers.
  if (s.PaperIndex < 0 || s.PaperIndex >= pdev.PaperCount) s.PaperIndex = MeasureDefaultIndex(papers, usMeasure);

  // The screen and its contrast: the stored pair when both values exist, else the density.
  const auto base = driverrecord::ReadPrinterDataPair(pdev.Printer, driverrecord::PairKind::DitherBase);
  const auto contrast = driverrecord::ReadPrinterDataPair(pdev.Printer, driverrecord::PairKind::DitherContrast);
  // Density holds unless both values exist and the contrast parses. If only the parsing fails, the
  // stored screen is still used, with the density as contrast.
  s.Contrast = record.QualitySettings.Density;
  s.Dither = driverrecord::BuiltInDitherDefinition();
  if (base && contrast) {
    if (const auto parsed = driverrecord::ParseDitherContrast(*contrast)) {
      s.Contrast = *parsed;
      record.QualitySettings.Density = *parsed;
    }
    s.Dither = driverrecord::DitherOrBuiltIn(base);
  }
  // Only the curve sees the limited value: a contrast of 80 bends it by 50 while s.Contrast stays
  // 80.
  AdjustToneCurve(s.Dither, std::clamp(s.Contrast, -50, 50));

  // Comes before the sheet's paper is chosen, so that a cleared Booklet no longer selects a
  // booklet paper.
  if (PortPrintsOnePagePerSheet(pdev.PortName)) {
    record.LayoutSettings.NupLayout = 0;
    record.LayoutSettings.Booklet = 0;
    record.LayoutSettings.SeparatorLine = 0;
    record.PaperSettings.FitToPaper = 0;
    record.PaperSettings.Zoom = 1000;
  }

  s.PaperCode = pdev.Papers[s.PaperIndex].Code;
  const auto& paper = record.PaperSettings;
  if (record.LayoutSettings.Booklet == 0 && paper.UseOutputPaper != 0 && paper.OutputPaper != -1 &&
      PaperIndexOfCode(papers, paper.OutputPaper) >= 0)
    s.PaperCode = paper.OutputPaper;
  // A booklet's paper counts only if the table has it: choice 1 asks for code 3, and without such
  // a paper the code chosen above stays.
  if (record.LayoutSettings.Booklet != 0) {
    const INT code = BookletPaperCode(record.LayoutSettings.Booklet, s.PaperCode);
    if (PaperIndexOfCode(papers, code) >= 0) s.PaperCode = code;
  }
  s.NoBlankPaperOutMode = IniInt(u"Paper", u"NoBlankPaperOutMode", 0);
  s.SlowSpeedUi = IniInt(u"UI", u"SlowSpeed", 0);
  s.NupPjlCommandSend = IniInt(u"RegEntry", u"DriverNupPJLCommandSend", 0);
}

}  // namespace qx71xpgd
