/*
 * Builds, repairs, converts and merges driver DEVMODEs, each a public Windows part followed by
 * private setting groups, with one set of templates for the printer and fax forms. FillDocument
 * shows the main path: the input is copied and validated or rebuilt from the stored record, the
 * output starts from the queue's record, Merge lays the input over it, and the user and the duplex
 * value are settled last. FromRecord and Merge also store their groups in the shared cache. Custom
 * papers have to be loaded before a step that looks papers up, since they share one list.
 */
#include "devmode.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "build_column.h"
#include "driverrecord/repair.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "driverrecord/ugate_binding.h"
#include "paint_application.h"
#include "paper_list.h"
#include "platform/error.h"
#include "platform/spooler.h"
#include "queue_data.h"
#include "regist_user.h"
#include "sheet_context.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

using driverrecord::DriverDevmode;
using driverrecord::Flag;
using driverrecord::In;
using driverrecord::PrinterData;
using driverrecord::Repair;
using driverrecord::RepairFinishing;
namespace fax = driverrecord::fax;

// Leads from a DEVMODE type back to its build's forms, so templates that receive just the DEVMODE
// can still choose limits and fax branches at compile time.
template <class Devmode>
struct FormsOf;
template <>
struct FormsOf<DriverDevmode> : PrinterForms {};
template <>
struct FormsOf<fax::DriverDevmode> : FaxForms {};

template <std::size_t N>
void EmptyUnlessTerminated(WCHAR (&text)[N], std::size_t limit) {
  const std::size_t length =
      std::char_traits<char16_t>::length(text) < N ? std::char_traits<char16_t>::length(text) : N;
  // A text over the limit is wiped whole, not cut: with a limit of 20, a text of 20 characters
  // stays and one of 21 becomes empty. A shortened user name or password would name something
  // else.
  if (std::find(text, text + std::min(N, limit + 1), u'\0') == text + std::min(N, limit + 1) || length > limit)
    std::memset(text, 0, sizeof text);
}

// The quality table of the build: print quality, Y resolution and logical pixels are equal.
std::span<const SHORT> Qualities() {
  // The order counts, because records store the position in this table: 600 is index 1 for the
  // printer and index 2 for the fax.
  static constexpr SHORT kPrinter[] = {300, 600};
  static constexpr SHORT kFax[] = {200, 400, 600};
  if (FaxBuild()) return kFax;
  return kPrinter;
}

bool PaperCodeValid(INT code, INT customCount) {
  if (customCount == 0) return true;
  return code == -1 || IsBasePaperCode(code) || In(code, driverrecord::kFirstCustomPaperId, 257 + customCount);
}

// While booklet printing is on, the binding follows the orientation.
void FitBookletBinding(driverrecord::LayoutSettings& layout, INT orientation) {
  // Positions 0 and 1 belong to portrait, 2 and 3 to landscape. A position that already fits is
  // left alone with its side, so repeated calls change nothing. Landscape turns position 1 into
  // position 3 with side 3, and going back to portrait gives position 1 with side 2.
  if (orientation == 1) {
    if (layout.BindingPosition == 2)
      layout.BindingPosition = 0, layout.BindingSide = 1;
    else if (layout.BindingPosition == 3)
      layout.BindingPosition = 1, layout.BindingSide = 2;
  } else {
    if (layout.BindingPosition == 0)
      layout.BindingPosition = 2, layout.BindingSide = 0;
    else if (layout.BindingPosition == 1)
      layout.BindingPosition = 3, layout.BindingSide = 3;
  }
}

// Returns false just when the structure check fails, before a field has been touched; the callers
// then rebuild the DEVMODE from the stored record. Otherwise fields out of range are replaced in
// place by their defaults and the result is true, so true does not mean that the input was
// unchanged.
template <class Devmode>
bool Validate(Devmode& devmode) {
  using F = FormsOf<Devmode>;
  const auto build = F::kFax ? driverrecord::Build::Fax : driverrecord::Build::Printer;
  if (!driverrecord::CheckDevmodeStructure(std::span(reinterpret_cast<const BYTE*>(&devmode), sizeof devmode), build))
    return false;
  DEVMODEW& dm = devmode.Public;
  auto& p = devmode.Private;
  const bool us = driverrecord::IsUsMeasure();
  const INT measure = us ? 1 : 0;
  const INT customCount = p.PaperSettings.CustomPaperCount;

  // The repairs run in dependency order: the zoom, the cover fields, the booklet binding and the
  // margins below use papers, orientation and units that have been repaired by then.
  Repair(dm.dmOrientation, In(dm.dmOrientation, 1, 2), 1);
  // The fallback is Letter (1) in US measure and A4 (9) elsewhere, as Windows paper numbers. The
  // private paper codes further down are a separate numbering with their own defaults.
  Repair(dm.dmPaperSize,
         IsBaseWindowsCode(dm.dmPaperSize) || In(dm.dmPaperSize, driverrecord::kFirstCustomPaperId, 256 + customCount),
         us ? 1 : 9);
  const SHORT bin = dm.dmDefaultSource;
  // These are the same eight bin numbers that Merge accepts in its kBins; a new bin has to be
  // added in both places and in ToRecord.
  Repair(dm.dmDefaultSource, In(bin, 1, 4) || bin == 7 || bin == 11 || bin == 257 || bin == 258, 7);
  Repair(dm.dmCollate, Flag(dm.dmCollate), 0);
  Repair(dm.dmScale, In(dm.dmScale, 25, 400), 100);
  Repair(dm.dmCopies, In(dm.dmCopies, 1, F::kMaxCopies), 1);
  const auto qualities = Qualities();
  // -1 to -4 are the named DMRES qualities of Windows. They are valid here and stay as they are;
  // Merge turns them into real resolutions.
  auto qualityValid = [&](SHORT q) { return In(q, -4, -1) || std::ranges::find(qualities, q) != qualities.end(); };
  const SHORT lastQuality = F::kFax ? 200 : qualities.back();
  Repair(dm.dmPrintQuality, qualityValid(dm.dmPrintQuality), lastQuality);
  Repair(dm.dmYResolution, qualityValid(dm.dmYResolution), lastQuality);
  // Set without regard to the input, as is dmTTOption below: output is monochrome.
  dm.dmColor = 1;
  Repair(dm.dmDuplex, In(dm.dmDuplex, 1, 3), 1);
  dm.dmTTOption = 1;

  auto& paper = p.PaperSettings;
  const INT paperDefault = us ? driverrecord::kLetterPaperCode : driverrecord::kA4PaperCode;
  Repair(paper.Copies, In(paper.Copies, 1, F::kMaxCopies), 1);
  Repair(paper.Sort, Flag(paper.Sort), 0);
  if constexpr (F::kFax) {
    auto faxCode = [](INT code) { return code == -1 || IsBasePaperCode(code); };
    Repair(paper.PaperCode, faxCode(paper.PaperCode), paperDefault);
  } else {
    Repair(paper.PaperCode, PaperCodeValid(paper.PaperCode, customCount), paperDefault);
  }
  Repair(paper.PaperSource, In(paper.PaperSource, 0, 7), 0);
  Repair(paper.OutputTray, Flag(paper.OutputTray), 0);
  Repair(paper.PaperType, In(paper.PaperType, 0, 5), 0);
  Repair(paper.Orientation, In(paper.Orientation, 1, 2), 1);
  Repair(paper.Shift, Flag(paper.Shift), 0);
  // The order is held both in the paper group and in the private header, so a bad value clears the
  // two together. While the group's value is good, the header is not looked at.
  if (!Flag(paper.OutputOrder)) paper.OutputOrder = p.Header.OutputOrder = 0;
  Repair(paper.UseOutputPaper, Flag(paper.UseOutputPaper), 0);
  Repair(paper.FitToPaper, Flag(paper.FitToPaper), 0);
  auto codeValid = [&](INT code) {
    if constexpr (F::kFax) return code == -1 || IsBasePaperCode(code);
    return PaperCodeValid(code, customCount);
  };
  Repair(paper.OutputPaper, codeValid(paper.OutputPaper), -1);
  // With FitToPaper on, the zoom is derived from the two papers and the incoming value is dropped.
  // It is computed after both codes are repaired and before the range check, which turns a result
  // outside 250 to 4000 into 1000.
  if (paper.FitToPaper == 1) paper.Zoom = FitZoom(paper.PaperCode, paper.OutputPaper);
  Repair(paper.Zoom, In(paper.Zoom, 250, 4000), 1000);
  for (INT* flag : {&paper.PaintApplication, &paper.NotBlankPaperPrinting, &paper.CrissCross, &paper.GraphicEnhanced,
                    &paper.CoverSheet})
    Repair(*flag, Flag(*flag), 0);
  // An unusable cover paper falls back to the job's own paper for the fax, but to the regional
  // default for the printer.
  Repair(paper.CoverPaper, codeValid(paper.CoverPaper), F::kFax ? paper.PaperCode : paperDefault);
  Repair(paper.CoverOrientation, In(paper.CoverOrientation, 1, 2), paper.Orientation);

  auto& layout = p.LayoutSettings;
  driverrecord::RepairLayout(layout, paper);
  if (layout.Booklet != 0) FitBookletBinding(layout, paper.Orientation);
  Repair(layout.MarginInches, Flag(layout.MarginInches), measure);
  // The limit depends on the unit, so MarginInches is repaired first. A margin of 200 is kept when
  // the flag is 0, but is reset to 0 when the flag is 1, since it exceeds 118.
  const INT marginLimit = layout.MarginInches == 1 ? 118 : 300;
  Repair(layout.FrontMargin, In(layout.FrontMargin, 0, marginLimit), 0);
  // The back margin is checked just while duplex is on; otherwise its value passes through
  // unchanged.
  if (layout.Duplex == 1) Repair(layout.BackMargin, In(layout.BackMargin, 0, marginLimit), 0);

  auto& quality = p.QualitySettings;
  Repair(quality.TonerSaving, Flag(quality.TonerSaving), 0);
  Repair(quality.Density, In(quality.Density, -50, 50), 0);
  Repair(quality.Resolution, In(quality.Resolution, 0, 3), F::kFax ? 0 : 3);
  Repair(quality.QualityCode, In(quality.QualityCode, 0, 3) || quality.QualityCode == 11, 1);

  auto& options = p.DeviceOptions;
  Repair(options.BypassTray, Flag(options.BypassTray), 1);
  const std::u16string ini = DriverIni();
  // flags and keys are paired by position, so both lists must be extended in the same place.
  INT* flags[] = {&options.Cassette2,  &options.Cassette3, &options.Cassette4,  &options.LargeCapacityCabinet,
                  &options.DuplexUnit, &options.ShiftUnit, &options.TwoBinTray, &options.Finisher,
                  &options.PunchUnit};
  const char16_t* keys[] = {u"Cassette2", u"Cassette3", u"Cassette4", u"LargeCapacityCassette", u"DuplexUnit", u"Shift",
                            u"2BinTray",  u"Finisher",  u"PunchUnit"};
  // A damaged option flag is not simply cleared: it takes the driver ini's DeviceOption entry,
  // where a nonzero number counts as installed and a missing entry as 0.
  for (std::size_t i = 0; i < std::size(flags); ++i)
    if (!Flag(*flags[i])) *flags[i] = IniInt(u"DeviceOption", keys[i], 0) != 0 ? 1 : 0;

  RepairFinishing(p.DestinationSettings.Staple, 5, measure);
  RepairFinishing(p.DestinationSettings.Punch, 6, measure);

  auto& user = p.AuthUserInfo;
  EmptyUnlessTerminated(user.User.DisplayName, driverrecord::kDisplayNameLimit);
  EmptyUnlessTerminated(user.User.UserName, driverrecord::kUserNameLimit);
  EmptyUnlessTerminated(user.User.UserGroup, driverrecord::kUserGroupLimit);
  EmptyUnlessTerminated(user.Password, driverrecord::kPasswordLimit);
  Repair(user.SecurePrint, Flag(user.SecurePrint), 0);
  Repair(p.CommSettings.UsePort, Flag(p.CommSettings.UsePort), 0);
  // The port number is checked just when it is in use; a bad one becomes 80, the usual HTTP port.
  if (p.CommSettings.UsePort == 1) Repair(p.CommSettings.HttpPort, In(p.CommSettings.HttpPort, 0, 65535), 80);

  if constexpr (F::kFax) {
    auto& extended = p.ExtendedSettings;
    Repair(extended.FaxTxDocList, Flag(extended.FaxTxDocList), 0);
    Repair(extended.FaxBrowser, Flag(extended.FaxBrowser), 0);
    Repair(extended.FaxItem, In(extended.FaxItem, 0, 2), 0);
  }
  return true;
}

// Replaces the whole cached record of this build and marks the cache as filled. Later capability
// queries then keep these choices and refresh just the device options and communication settings
// from the queue.
template <class Record>
void CacheGroups(const Record& record) {
  CachedGroups& cached = Cached();
  if constexpr (std::is_same_v<Record, PrinterData>) {
    cached.printer = record;
  } else {
    cached.fax = record;
  }
  cached.filled = true;
}

// The choices of the public DEVMODE from a record (step 4) or the defaults (step 3).
template <class Record>
driverrecord::PublicChoices ChoicesOf(const Record* record, bool fax) {
  const bool us = driverrecord::IsUsMeasure();
  const auto papers = CurrentPapers();
  const INT maxCopies = fax ? 99 : 999;
  INT paperIndex = DefaultPaperIndex(us);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.DriverVersion = driverrecord::kInterfaceDriverVersion;
  choices.CountryCode = CountryCode();
  choices.ResolutionIndex = fax ? 0 : 1;
  if (record != nullptr) {
    // The index is stored, but the table can differ from the one it was saved with, for instance
    // after custom papers were removed. An index outside the current table therefore falls back to
    // the default paper.
    if (record->PaperIndex >= 0 && static_cast<std::size_t>(record->PaperIndex) < papers.size())
      paperIndex = record->PaperIndex;
    choices.SourceIndex = std::clamp(record->SourceIndex, 0, 8);
    choices.Landscape = record->Landscape == 1;
    // Zero and negative counts become 1 and large ones are capped: 1500 gives 999 for the printer
    // and 99 for the fax.
    choices.Copies = record->DefaultCopies <= 0 ? 1 : std::min(record->DefaultCopies, maxCopies);
    choices.Collate = record->Collate == 1;
    if (In(record->ResolutionIndex, 0, fax ? 2 : 1)) choices.ResolutionIndex = record->ResolutionIndex;
    choices.Option1 = In(record->PrintOption1, 0, 2) ? record->PrintOption1 : 1;
    choices.Option2 = In(record->PrintOption2, 0, 1) ? record->PrintOption2 : 0;
    choices.OutputOrder = record->OutputOrder == 1;
  }
  const auto& paper = papers[static_cast<std::size_t>(paperIndex)];
  choices.Paper.PaperSize = paper.DevmodeSize;
  // Sizes from 256 up have no fixed Windows dimensions, so the width and length travel along,
  // taken from the block of the chosen orientation.
  if (paper.DevmodeSize >= 256) {
    const auto& block = choices.Landscape ? paper.Landscape : paper.Portrait;
    choices.Paper.Width = block.WidthMm;
    choices.Paper.Length = block.HeightMm;
  }
  return choices;
}

// Starts the DEVMODE from zero and fills the private groups first, then the public part from the
// choices. Without a record the driver defaults are used for both. The groups also go into the
// shared cache, so a call made just to obtain a DEVMODE still changes what later readers of the
// cache see.
template <class Devmode, class Record>
void FromRecord(Devmode& devmode, Record* record) {
  using F = FormsOf<Devmode>;
  CurrentPapers();
  if (record == nullptr) {
    std::memset(&devmode, 0, sizeof devmode);
    Record defaults{};
    DefaultPrinterData(defaults);
    driverrecord::CopyGroupsToDevmode(defaults, devmode);
    CacheGroups(defaults);
    driverrecord::FillPublicDevmode(&devmode, ChoicesOf<Record>(nullptr, F::kFax));
    return;
  }
  // The cover follows the job's paper and orientation. This writes to the caller's record, so a
  // caller that uses the record afterwards sees the changed cover fields.
  record->PaperSettings.CoverPaper = record->PaperSettings.PaperCode;
  record->PaperSettings.CoverOrientation = record->PaperSettings.Orientation;
  const auto choices = ChoicesOf(record, F::kFax);
  std::memset(&devmode, 0, sizeof devmode);
  driverrecord::CopyGroupsToDevmode(*record, devmode);
  CacheGroups(*record);
  if constexpr (!F::kFax) {
    // A count outside the slots is treated as no custom papers, which keeps later loops over the
    // list within its bounds.
    CustomPapers().count = In(record->PaperSettings.CustomPaperCount, 0, driverrecord::kCustomPaperSlots)
                               ? record->PaperSettings.CustomPaperCount
                               : 0;
    driverrecord::CopyCustomPapersToDevmode(*record, devmode);
  }
  driverrecord::FillPublicDevmode(&devmode, choices);
}

// The ini decides this setting: Merge and ToRecord both overwrite the DEVMODE's value with it. A
// nonzero entry counts as 1 and a missing one as 0.
INT ReadNotBlankPaperPrinting() { return IniInt(u"RegEntry", u"NotBlankPaperPrinting", 0) != 0 ? 1 : 0; }

template <class Devmode, class Record>
void ToRecord(Devmode& devmode, Record& record) {
  using F = FormsOf<Devmode>;
  const DEVMODEW& dm = devmode.Public;
  const auto papers = CurrentPapers();
  const bool us = driverrecord::IsUsMeasure();
  INT paperIndex = -1;
  // The first table entry with the DEVMODE's size wins; failing that the Letter entry is looked
  // for, and after that the default paper of the measure system is used.
  for (std::size_t i = 0; i < papers.size() && paperIndex < 0; ++i)
    if (papers[i].DevmodeSize == dm.dmPaperSize) paperIndex = static_cast<INT>(i);
  for (std::size_t i = 0; i < papers.size() && paperIndex < 0; ++i)
    if (papers[i].Code == driverrecord::kLetterPaperCode) paperIndex = static_cast<INT>(i);
  record.PaperIndex = paperIndex >= 0 ? paperIndex : DefaultPaperIndex(us);
  // The mapping is crossed on purpose: bin 2 is source 3 and bin 3 is source 2. It has to agree
  // with the positions in Merge's kBins and with the source column in capabilities.cpp; an
  // unlisted bin, 7 among them, becomes source 0.
  switch (dm.dmDefaultSource) {
    case 1:
      record.SourceIndex = 1;
      break;
    case 2:
      record.SourceIndex = 3;
      break;
    case 3:
      record.SourceIndex = 2;
      break;
    case 4:
      record.SourceIndex = 6;
      break;
    case 11:
      record.SourceIndex = 7;
      break;
    case 257:
      record.SourceIndex = 4;
      break;
    case 258:
      record.SourceIndex = 5;
      break;
    default:
      record.SourceIndex = 0;
  }
  record.Landscape = dm.dmOrientation == 2 ? 1 : 0;
  record.DefaultCopies = dm.dmCopies;
  const auto& header = devmode.Private.Header;
  record.Collate = header.Collate != 0 ? 1 : 0;
  record.OutputOrder = header.OutputOrder != 0 ? 1 : 0;
  const auto qualities = Qualities();
  const auto found = std::ranges::find(qualities, dm.dmPrintQuality);
  // dmPrintQuality 600 gives index 1 for the printer and 2 for the fax. A value that is not in the
  // table, such as a named quality of -3, gives 1.
  record.ResolutionIndex = found != qualities.end() ? static_cast<INT>(found - qualities.begin()) : 1;
  // A private header of another size ends the conversion here: the record has its public choices
  // by now, but its groups stay as they were.
  if (header.PrivateSize != (F::kFax ? driverrecord::kFaxPrivateSize : driverrecord::kPrivateSize)) return;
  // The two scales run in opposite directions: code 0 is option 2, code 2 is option 0, and other
  // codes become 1. For the second option, codes 1 to 3 keep their number, 11 becomes 4 and the
  // rest 0.
  record.PrintOption1 = header.OptionCode1 == 0 ? 2 : header.OptionCode1 == 2 ? 0 : 1;
  const INT code2 = header.OptionCode2;
  record.PrintOption2 = In(code2, 1, 3) ? code2 : code2 == 11 ? 4 : 0;
  devmode.Private.PaperSettings.NotBlankPaperPrinting = ReadNotBlankPaperPrinting();
  const INT customTotal = record.PaperSettings.CustomPaperCount;
  driverrecord::CopyGroupsFromDevmode(devmode, record);
  (void)customTotal;
}

// Stops one short of count and fills the remainder with zeros, so the result is terminated and
// nothing of an earlier, longer name is left behind it.
void CopyString(WCHAR* to, const WCHAR* from, std::size_t count) {
  std::size_t i = 0;
  for (; i + 1 < count && from[i] != 0; ++i) to[i] = from[i];
  std::fill(to + i, to + count, u'\0');
}

// Lays the input over an output that already holds complete settings. The public fields are taken
// one by one where dmFields names them, while the private groups are later copied whole from the
// input. That is why, under DM_IN_PROMPT, public choices are first written into the input's own
// groups: otherwise the copy would bring back the older private values. The input is changed on
// the way, so callers pass a working copy.
template <class Devmode>
void Merge(DWORD mode, Devmode& output, Devmode& input) {
  using F = FormsOf<Devmode>;
  constexpr INT kPrivate = F::kFax ? driverrecord::kFaxPrivateSize : driverrecord::kPrivateSize;
  DEVMODEW& out = output.Public;
  DEVMODEW& in = input.Public;
  // Without DM_IN_BUFFER, or with a DEVMODE of other sizes, the output stays exactly as it was.
  if (in.dmSize != sizeof(DEVMODEW) || in.dmDriverExtra != kPrivate || (mode & DM_IN_BUFFER) == 0) return;
  const bool prompting = (mode & DM_IN_PROMPT) != 0;
  auto& inPaper = input.Private.PaperSettings;
  out.dmFields &= ~DM_TTOPTION;
  CopyString(out.dmDeviceName, in.dmDeviceName, CCHDEVICENAME);
  const auto papers = CurrentPapers();
  if ((in.dmFields & DM_PAPERSIZE) != 0) {
    const SHORT size = in.dmPaperSize;
    const auto match = std::ranges::find_if(papers, [&](const auto& p) { return p.DevmodeSize == size; });
    if (In(size, 256, 305) || match != papers.end()) {
      out.dmPaperSize = size;
      out.dmFields |= DM_PAPERSIZE;
      if (prompting) {
        // For a custom size the DEVMODE number also serves as the private paper code. A base size
        // needs the table, because its private code is a different number.
        if (In(size, 256, 305)) {
          inPaper.PaperCode = inPaper.CoverPaper = size;
        } else if (inPaper.PaperCode != -1) {
          // match can be used here: a size outside 256 to 305 gets this far just by having been
          // found in the table.
          inPaper.PaperCode = inPaper.CoverPaper = match->Code;
        }
      }
    }
  }
  if ((in.dmFields & DM_PAPERLENGTH) != 0) out.dmPaperLength = in.dmPaperLength, out.dmFields |= DM_PAPERLENGTH;
  if ((in.dmFields & DM_PAPERWIDTH) != 0) out.dmPaperWidth = in.dmPaperWidth, out.dmFields |= DM_PAPERWIDTH;
  if ((in.dmFields & DM_PAPERSIZE) != 0 && in.dmPaperSize >= 256) {
    const bool landscape = in.dmOrientation == 2;
    // 256 does not say which custom paper is meant, so the last seen paper code stands in for it.
    // When that is a base code of 256 or less, nothing matches. The dimensions found this way
    // replace those copied from the input just above.
    const INT wanted = in.dmPaperSize > 256 ? in.dmPaperSize : LastSeenPaper().code;
    const auto custom = std::ranges::find_if(papers, [&](const auto& p) { return p.Code == wanted && wanted > 256; });
    if (custom != papers.end() && (in.dmPaperSize > 256 || CustomPapers().count > 0)) {
      const auto& block = landscape ? custom->Landscape : custom->Portrait;
      out.dmPaperWidth = block.WidthMm;
      out.dmPaperLength = block.HeightMm;
    } else if (in.dmPaperSize == 256) {
      // Without a matching custom paper, the caller's own measures are used for size 256 even if
      // dmFields does not name them.
      out.dmPaperWidth = in.dmPaperWidth;
      out.dmPaperLength = in.dmPaperLength;
    }
  }
  if ((in.dmFields & DM_FORMNAME) != 0) {
    CopyString(out.dmFormName, in.dmFormName, CCHFORMNAME);
    out.dmFields |= DM_FORMNAME;
  }
  if ((in.dmFields & DM_DEFAULTSOURCE) != 0) {
    // The position in this list is the PaperSource code: bin 4 stands at index 6 and so becomes
    // source 6. An unknown bin is replaced by 7 with source 0.
    static constexpr SHORT kBins[] = {7, 1, 3, 2, 257, 258, 4, 11};
    const auto bin = std::ranges::find(kBins, in.dmDefaultSource);
    out.dmDefaultSource = bin != std::end(kBins) ? in.dmDefaultSource : 7;
    out.dmFields |= DM_DEFAULTSOURCE;
    if (prompting) inPaper.PaperSource = bin != std::end(kBins) ? static_cast<INT>(bin - std::begin(kBins)) : 0;
  }
  if ((in.dmFields & DM_PRINTQUALITY) != 0) {
    const SHORT q = in.dmPrintQuality;
    SHORT quality;
    // Named qualities end here as real resolutions. For the fax -2 becomes 400 and -3 becomes 600;
    // for the printer -2 becomes 300. Whatever else arrives falls to 200 for the fax and 600 for
    // the printer.
    if constexpr (F::kFax)
      quality = (q == 400 || q == -2) ? 400 : (q == 600 || q == -3) ? 600 : 200;
    else
      quality = (q == 300 || q == -2) ? 300 : 600;
    out.dmPrintQuality = out.dmYResolution = quality;
    out.dmLogPixels = static_cast<WORD>(quality);
    out.dmFields |= DM_PRINTQUALITY;
    if ((in.dmFields & DM_YRESOLUTION) != 0) out.dmFields |= DM_YRESOLUTION;
    // Both builds share one scale for the private resolution: 0 is 200, 1 is 300, 2 is 400 and 3
    // is 600.
    if (prompting) {
      if constexpr (F::kFax)
        input.Private.QualitySettings.Resolution = quality == 200 ? 0 : quality == 400 ? 2 : 3;
      else
        input.Private.QualitySettings.Resolution = quality == 300 ? 1 : 3;
    }
  }
  if ((in.dmFields & DM_COPIES) != 0) {
    out.dmCopies = std::max<SHORT>(in.dmCopies, 1);
    out.dmFields |= DM_COPIES;
    if (prompting) inPaper.Copies = out.dmCopies;
  }
  if ((in.dmFields & DM_COLLATE) != 0) out.dmCollate = in.dmCollate, out.dmFields |= DM_COLLATE;
  if ((in.dmFields & DM_ORIENTATION) != 0) {
    out.dmOrientation = in.dmOrientation == 2 ? 2 : 1;
    out.dmFields |= DM_ORIENTATION;
    if (prompting) {
      inPaper.Orientation = in.dmOrientation;
      auto& order = input.Private.LayoutSettings.PageOrder;
      // With this layout the page order has to suit the orientation. Portrait turns orders 1 and 3
      // into 0, landscape turns 0 and 2 into 1, and an order that already fits is kept.
      if (input.Private.LayoutSettings.NupLayout == 1) {
        if (in.dmOrientation == 1) {
          if (order == 1 || order == 3) order = 0;
        } else if (order == 0 || order == 2) {
          order = 1;
        }
      }
    }
  }
  auto& inHeader = input.Private.Header;
  auto& outHeader = output.Private.Header;
  // Without the driver's own private header the merge ends with the public fields: no group is
  // copied and the cache is not updated.
  if (inHeader.PrivateSize != kPrivate) return;
  outHeader.PrivateSize = kPrivate;
  outHeader.Collate = Flag(inHeader.Collate) ? inHeader.Collate : 0;
  if ((out.dmFields & DM_COLLATE) != 0) {
    out.dmCollate = Flag(in.dmCollate) ? in.dmCollate : 0;
    if (prompting) inHeader.Collate = out.dmCollate;
  }
  if constexpr (!F::kFax) {
    // With AppCollate set, the collation in the public DEVMODE wins over the private sort setting.
    // It is written to the header, to both Sort fields and to dmFields, so that they agree.
    if (input.Private.AuthUserInfo.AppCollate == 1) {
      if (in.dmCollate > 1)
        in.dmCollate = 0;
      else
        out.dmCollate = in.dmCollate;
      const INT collate = out.dmCollate != 0 ? 1 : 0;
      outHeader.Collate = output.Private.PaperSettings.Sort = inPaper.Sort = collate;
      out.dmFields |= DM_COLLATE;
    }
  }
  outHeader.OutputOrder = Flag(inHeader.OutputOrder) ? inHeader.OutputOrder : 0;
  outHeader.OptionCode1 = In(inHeader.OptionCode1, 0, 2) ? inHeader.OptionCode1 : 1;
  outHeader.OptionCode2 = In(inHeader.OptionCode2, 0, 3) || inHeader.OptionCode2 == 11 ? inHeader.OptionCode2 : 0;
  auto& layout = input.Private.LayoutSettings;
  if ((in.dmFields & DM_DUPLEX) != 0) {
    out.dmFields |= DM_DUPLEX;
    out.dmDuplex = in.dmDuplex;
    output.Private.LayoutSettings.Duplex = layout.Duplex;
    // Decides which side leads. When the application's duplex is active, dmDuplex drives the
    // private layout; otherwise, under DM_IN_PROMPT, the private layout keeps the choice and
    // dmDuplex is set to 1, the same value DuplexOfChoices gives with its switch off.
    const bool appDuplex = AppDuplexActive(input.Private.AuthUserInfo.AppDuplex);
    if (prompting || appDuplex) {
      if (!appDuplex) {
        in.dmDuplex = out.dmDuplex = 1;
        if (layout.Booklet != 0) FitBookletBinding(layout, in.dmOrientation);
      } else {
        if (in.dmDuplex == 2 || in.dmDuplex == 3) {
          layout.Duplex = 1;
        } else {
          in.dmDuplex = 1;
          layout.Duplex = 0;
        }
        if (layout.Duplex == 1 && layout.Booklet == 0) {
          const bool turned = layout.NupLayout == 1 || layout.NupLayout == 5;
          const bool portrait = in.dmOrientation == 1, landscape = in.dmOrientation == 2;
          // This is DuplexOfChoices read backwards. An upright portrait page with dmDuplex 3 needs
          // side 0 or 3, so side 1 becomes 0 and side 2 becomes 3; with dmDuplex 2 it needs side 1
          // or 2, so the change goes the other way. Layouts 1 and 5 turn the page and swap the two
          // cases. A side that already fits is kept. Changing this rule in one function and not in
          // the other would make dmDuplex flip on the next call.
          const bool ruleA = turned ? ((portrait && in.dmDuplex == 2) || (landscape && in.dmDuplex == 3))
                                    : ((portrait && in.dmDuplex == 3) || (landscape && in.dmDuplex == 2));
          if (ruleA) {
            if (layout.BindingSide == 1)
              layout.BindingSide = 0;
            else if (layout.BindingSide == 2)
              layout.BindingSide = 3;
          } else {
            if (layout.BindingSide == 0)
              layout.BindingSide = 1;
            else if (layout.BindingSide == 3)
              layout.BindingSide = 2;
          }
        } else if (layout.Duplex == 1) {
          FitBookletBinding(layout, in.dmOrientation == 1 ? 1 : 2);
        }
        out.dmDuplex = in.dmDuplex;
        output.Private.LayoutSettings.BindingPosition = layout.BindingPosition;
        output.Private.LayoutSettings.Duplex = layout.Duplex;
        output.Private.LayoutSettings.BindingSide = layout.BindingSide;
      }
    }
  }
  const auto keptHeader = output.Private.Header;
  // The groups come whole from the input, with the changes made to it above. The output's header
  // is not among them and stays as it was built.
  if constexpr (F::kFax) {
    auto& o = output.Private;
    const auto& i = input.Private;
    o.PaperSettings = i.PaperSettings;
    o.LayoutSettings = i.LayoutSettings;
    o.QualitySettings = i.QualitySettings;
    o.DeviceOptions = i.DeviceOptions;
    o.ExtendedSettings = i.ExtendedSettings;
    o.AuthUserInfo = i.AuthUserInfo;
    o.CommSettings = i.CommSettings;
  } else {
    auto& o = output.Private;
    const auto& i = input.Private;
    // Saves the collation settled above from the group copy, which is put back when AppCollate is
    // set.
    const INT sort = o.PaperSettings.Sort;
    o.PaperSettings = i.PaperSettings;
    if (i.AuthUserInfo.AppCollate == 1) o.PaperSettings.Sort = sort;
    o.LayoutSettings = i.LayoutSettings;
    o.QualitySettings = i.QualitySettings;
    o.DeviceOptions = i.DeviceOptions;
    o.DestinationSettings = i.DestinationSettings;
    o.ExtendedSettings = i.ExtendedSettings;
    o.AuthUserInfo = i.AuthUserInfo;
    o.CommSettings = i.CommSettings;
    o.CustomPaperCount = i.CustomPaperCount;
    std::copy(std::begin(i.CustomPapers), std::end(i.CustomPapers), o.CustomPapers);
  }
  output.Private.Header = keptHeader;
  auto& outPaper = output.Private.PaperSettings;
  outPaper.CoverPaper = outPaper.PaperCode;
  outPaper.CoverOrientation = outPaper.Orientation;
  // The copied group brought the input's own resolution, which without DM_IN_PROMPT was not
  // adjusted to the requested quality, so it is set again from the merged value.
  if ((in.dmFields & DM_PRINTQUALITY) != 0) {
    const SHORT q = out.dmPrintQuality;
    auto& resolution = output.Private.QualitySettings.Resolution;
    if (q == 200 || q == 203)
      resolution = 0;
    else if (q == 300)
      resolution = 1;
    else if (q == 400 || q == 406)
      resolution = 2;
    else if (q == 600)
      resolution = 3;
  }
  // The copied papers may differ from those the zoom was computed for, so it is derived again.
  if (outPaper.FitToPaper == 1) outPaper.Zoom = FitZoom(outPaper.PaperCode, outPaper.OutputPaper);
  outPaper.NotBlankPaperPrinting = ReadNotBlankPaperPrinting();
  if constexpr (F::kFax) {
    // Starts from the cached record and lays the merged groups over it, so later readers of the
    // cache see the merged choices.
    fax::PrinterData groups = Cached().fax;
    driverrecord::CopyGroupsFromDevmode(output, groups);
    CacheGroups(groups);
  } else {
    PrinterData groups = Cached().printer;
    driverrecord::CopyGroupsFromDevmode(output, groups);
    CacheGroups(groups);
  }
}

template <class Info>
bool NamesUser(const Info& info) {
  return info.User.UserName[0] != 0;
}

// Decides whose name the job carries. A printer without authentication gets no user at all;
// otherwise the registered user comes first, and the stored one is read just when none is
// registered.
template <class Devmode>
bool RefreshUser(const std::u16string& printerName, Devmode& devmode) {
  auto& info = devmode.Private.AuthUserInfo;
  if (!driverrecord::IsAuthSupportedPrinter(printerName, DriverIni())) {
    // With no user name present there is nothing to remove, and the result says that nothing
    // changed.
    if (!NamesUser(info)) return false;
    std::memset(&info.User, 0, sizeof info.User);
    std::memset(info.Password, 0, sizeof info.Password);
    info.SecurePrint = 0;
    return true;
  }
  AuthenticationUserInfoW registered{};
  WCHAR password[64]{};
  if (ReadRegistUser(printerName, registered, password)) {
    // The same user keeps the DEVMODE's data as it is, password included; the registered password
    // is copied just when the name changes.
    if (std::u16string(info.User.UserName) == std::u16string(registered.UserName)) return false;
    info.User = registered;
    std::memset(info.Password, 0, sizeof info.Password);
    // The field was cleared first and its last character is never written, so the password stays
    // terminated.
    std::copy_n(password, std::size(info.Password) - 1, info.Password);
    return true;
  }
  driverrecord::AuthUserInfo stored{};
  if (driverrecord::GetAuthUserInfo(printerName, stored)) {
    info.User = stored.User;
    std::memcpy(info.Password, stored.Password, sizeof info.Password);
  }
  return false;
}

// The DEVMODE of a caller's pointer, as the build's form.
template <class Devmode>
Devmode* AsDriver(DEVMODEW* devmode) {
  // The cast checks nothing: the sizes have to be verified by the caller before a private field is
  // read or written through the result.
  return reinterpret_cast<Devmode*>(devmode);
}

// Writes the factory settings of the queue. The queue still has to be opened, because its custom
// papers belong to the defaults. The output is taken to be large enough, which ConvertDevmode
// checks before calling.
template <class F>
BOOL DriverDefault(const std::u16string& printerName, DEVMODEW* input, DEVMODEW* output) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  typename F::Record record{};
  DefaultPrinterData(record);
  if constexpr (!F::kFax) {
    CustomPaperList& list = CustomPapers();
    list.fromDevmode = false;
    // Just an input in the exact printer form may lend its custom papers; another one is ignored
    // and does not cause a failure.
    if (input != nullptr && input->dmDriverExtra == driverrecord::kPrivateSize && input->dmSize == sizeof(DEVMODEW)) {
      const auto& in = *AsDriver<DriverDevmode>(input);
      if (In(in.Private.CustomPaperCount, 1, driverrecord::kCustomPaperSlots)) {
        std::copy(std::begin(in.Private.CustomPapers), std::end(in.Private.CustomPapers), list.entries.begin());
        list.fromDevmode = true;
        list.devmodeCount = in.Private.CustomPaperCount;
      }
    }
    const auto names = ReadQueueNames(printer);
    // Has to come before FromRecord, which picks the paper from the current table.
    LoadCustomPapers(names ? names->driver : std::u16string(), printer, record);
    list.fromDevmode = false;
  }
  auto& out = *AsDriver<typename F::Devmode>(output);
  FromRecord(out, &record);
  driverrecord::ScrubPassword(out);
  ClosePrinter(printer);
  return TRUE;
}

}  // namespace

bool ValidateDevmode(DriverDevmode& devmode) { return Validate(devmode); }
bool ValidateDevmode(fax::DriverDevmode& devmode) { return Validate(devmode); }
void DevmodeFromPrinterData(DriverDevmode& devmode, PrinterData* record) { FromRecord(devmode, record); }
void DevmodeFromPrinterData(fax::DriverDevmode& devmode, fax::PrinterData* record) { FromRecord(devmode, record); }
void PrinterDataFromDevmode(DriverDevmode& devmode, PrinterData& record) { ToRecord(devmode, record); }
void PrinterDataFromDevmode(fax::DriverDevmode& devmode, fax::PrinterData& record) { ToRecord(devmode, record); }
void MergeDevmode(DWORD mode, DriverDevmode& output, DriverDevmode& input) { Merge(mode, output, input); }
void MergeDevmode(DWORD mode, fax::DriverDevmode& output, fax::DriverDevmode& input) { Merge(mode, output, input); }
bool RefreshDevmodeUser(const std::u16string& printerName, DriverDevmode& devmode) {
  return RefreshUser(printerName, devmode);
}
bool RefreshDevmodeUser(const std::u16string& printerName, fax::DriverDevmode& devmode) {
  return RefreshUser(printerName, devmode);
}

// When the first ini entry is set, the DEVMODE's own flag decides. Otherwise the second entry
// alone decides and the argument is ignored; with neither entry set the result is false.
bool AppDuplexActive(INT appDuplex) {
  if (IniInt(u"UI", u"Other", 0) != 0) return appDuplex != 0;
  return IniInt(u"Citrix", u"FCitrix", 0) != 0;
}

BOOL ConvertDevmode(const std::u16string& printerName, DEVMODEW* input, DEVMODEW* output, LONG* size, DWORD mode) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (mode) {
    case CDM_CONVERT: {
      // For this mode the caller sets dmSize and dmDriverExtra in the output beforehand to name
      // the form it wants, and the buffer is measured against those values.
      if (output == nullptr || input == nullptr || *size < output->dmSize + output->dmDriverExtra) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      CopyDevmode(*input, *output);
      driverrecord::ScrubPassword(output);
      *size = output->dmSize + output->dmDriverExtra;
      return TRUE;
    }
    case CDM_CONVERT351: {
      // The old form has 188 public and 8 private bytes, 196 in all. A buffer that is too small
      // gets this number back in size, so the caller can try again.
      constexpr LONG kNeeded = 188 + 8;
      if (output == nullptr || input == nullptr || *size < kNeeded) {
        *size = kNeeded;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      output->dmSpecVersion = 0x320;
      output->dmSize = 188;
      output->dmDriverVersion = 0x350;
      output->dmDriverExtra = 8;
      CopyDevmode(*input, *output);
      // Written again after the copy, so the old version number stands whatever CopyDevmode put
      // there.
      output->dmSpecVersion = 0x320;
      *size = kNeeded;
      return TRUE;
    }
    case CDM_DRIVER_DEFAULT: {
      const LONG needed = DevmodeSize();
      // A null output is the way to ask for the size: the needed number is returned through size
      // together with ERROR_INSUFFICIENT_BUFFER.
      if (output == nullptr || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      *size = needed;
      return WithForms([&](auto forms) { return DriverDefault<decltype(forms)>(printerName, input, output); });
    }
    default:
      return FALSE;
  }
}

// Derives dmDuplex from the private layout: 1 is one-sided, 2 turns on the vertical edge and 3 on
// the horizontal one. An upright portrait page bound on side 0 gives 3 and on side 1 gives 2; with
// layout 1 or 5 the page is turned and the two results swap. Landscape mirrors portrait.
SHORT DuplexOfChoices(bool switchOn, const driverrecord::LayoutSettings& layout, SHORT orientation, SHORT current) {
  if (!switchOn || layout.Duplex != 1) return 1;
  // A side outside the known four gives no ground for a decision, so the present value is kept.
  if (!In(layout.BindingSide, 0, 3)) return current;
  const bool upperOrLower = layout.BindingSide == 0 || layout.BindingSide == 3;
  // In the two regular orientations a booklet gives 3 whatever its binding side; 2 is left for
  // side 1 or 2 with an unknown orientation.
  if (layout.Booklet != 0) return upperOrLower ? 3 : (orientation == 1 || orientation == 2 ? 3 : 2);
  const bool turned = layout.NupLayout == 1 || layout.NupLayout == 5;
  if (orientation != 1 && orientation != 2) return upperOrLower ? 3 : 2;
  const bool portrait = orientation == 1;
  if (upperOrLower) return (portrait == turned) ? 2 : 3;
  return (portrait == turned) ? 3 : 2;
}

namespace {

template <class F>
LONG FillDocument(DOCUMENTPROPERTYHEADER& header) {
  using Devmode = typename F::Devmode;
  // The capacity is read first, because cbOut is then overwritten with the needed size. The caller
  // learns that size even when the call fails.
  const DWORD capacity = header.cbOut;
  header.cbOut = static_cast<DWORD>(DevmodeSize());
  if (header.fMode == 0 || header.pdmOut == nullptr) return DevmodeSize();
  if (!OutputFits(capacity)) return -1;
  const auto names = ReadQueueNames(header.hPrinter);
  // A missing or empty name is replaced by the name the queue itself reports, which the stored
  // settings and the user lookup below depend on.
  std::u16string printerName = header.pszPrinterName != nullptr ? header.pszPrinterName : u"";
  if (printerName.empty() && names) printerName = names->printer;
  const std::u16string driver = names ? names->driver : std::u16string(Column().driverName);
  // The caller's DEVMODEs are worked on as full copies: a smaller one is never written beyond its
  // own size.
  auto fits = [](const DEVMODEW* dm) {
    return dm != nullptr && dm->dmSize == sizeof(DEVMODEW) && dm->dmDriverExtra >= Column().privateSize;
  };
  Devmode in{}, out{};
  const bool inUsable = fits(header.pdmIn);
  const bool same = header.pdmIn == header.pdmOut;
  if (inUsable) std::memcpy(&in, header.pdmIn, sizeof in);
  // A null input is not an error: in stays zeroed and the merge is skipped further down. An input
  // that was given but cannot be used is replaced by the stored settings, so the merge still gets
  // valid values.
  if (header.pdmIn != nullptr && (!inUsable || !ValidateDevmode(in))) {
    typename F::Record stored{};
    StoredOrDefault(printerName, header.hPrinter, stored);
    FromRecord(in, &stored);
  }
  if ((header.fMode & (DM_UPDATE | DM_COPY)) == 0) {
    // Only dmDuplex of the caller's own driver DEVMODE is brought in line.
    if constexpr (!F::kFax) {
      if (fits(header.pdmOut)) {
        std::memcpy(&out, header.pdmOut, sizeof out);
        header.pdmOut->dmDuplex =
            DuplexOfChoices(AppDuplexActive(out.Private.AuthUserInfo.AppDuplex), out.Private.LayoutSettings,
                            out.Public.dmOrientation, out.Public.dmDuplex);
      }
    }
    return 1;
  }
  typename F::Record scratch{};
  StoredOrDefault(printerName, header.hPrinter, scratch);
  if constexpr (!F::kFax) ApplyDitherContrast(header.hPrinter, scratch.QualitySettings);
  scratch.PaperSettings.PaintApplication = IsPaintApplication();
  if constexpr (!F::kFax) {
    CustomPaperList& list = CustomPapers();
    list.fromDevmode = false;
    if (header.pdmIn != nullptr && !same && In(in.Private.CustomPaperCount, 1, driverrecord::kCustomPaperSlots)) {
      std::copy(std::begin(in.Private.CustomPapers), std::end(in.Private.CustomPapers), list.entries.begin());
      list.fromDevmode = true;
      list.devmodeCount = in.Private.CustomPaperCount;
    }
    LastPaper& last = LastSeenPaper();
    // Set before the merge, which uses this code to resolve paper size 256. The code comes from
    // the queue's record, not from the caller's DEVMODE.
    last.code = scratch.PaperSettings.PaperCode;
    LoadCustomPapers(driver, header.hPrinter, scratch);
    list.fromDevmode = false;
  }
  // When input and output are one buffer, the caller's validated settings are the base; otherwise
  // the base is the queue's own record and the input is laid over it.
  if (same)
    out = in;
  else
    FromRecord(out, &scratch);
  if (header.pdmIn != nullptr) {
    Devmode merged = in;
    MergeDevmode(header.fMode, out, merged);
  }
  PrinterDataFromDevmode(out, scratch);
  // Follows the merge, which copies the user group from the input and would overwrite an earlier
  // lookup.
  RefreshDevmodeUser(printerName, out);
  // Derived once the layout and orientation are final, so the public duplex value agrees with the
  // private binding choices. The fax form keeps the value from the merge.
  if constexpr (!F::kFax)
    out.Public.dmDuplex = DuplexOfChoices(AppDuplexActive(out.Private.AuthUserInfo.AppDuplex),
                                          out.Private.LayoutSettings, out.Public.dmOrientation, out.Public.dmDuplex);
  driverrecord::ScrubPassword(out);
  // The output buffer holds the size the call answers without a mode (the caller's contract).
  std::memcpy(header.pdmOut, &out, sizeof out);
  return 1;
}

}  // namespace

// Measures against the full size of the build's DEVMODE, because FillDocument writes all of it. On
// failure the last error is set here, so the caller just returns its own failure value.
bool OutputFits(DWORD capacity) {
  if (capacity >= static_cast<DWORD>(DevmodeSize())) return true;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return false;
}

LONG FillDocumentDevmode(DOCUMENTPROPERTYHEADER& header) {
  return WithForms([&](auto forms) { return FillDocument<decltype(forms)>(header); });
}

}  // namespace qx71xpui
