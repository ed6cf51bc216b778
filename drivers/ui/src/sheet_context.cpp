/*
 * Carries the settings of one property sheet from the print queue and the caller's DEVMODE to the
 * pages and back. CreatePropertySheetContext loads the stored record, and PrepareDocumentSettings
 * lays the caller's DEVMODE over it. Edits then leave through ApplyDocumentSettings and
 * SetDocumentResult, or SetDeviceResult for the device's own options, before
 * DestroyPropertySheetContext frees the context. The context's header must be set before the
 * prepare step, which uses it unchecked. WithForms selects the printer or fax record types, and
 * the custom paper list and cached groups are shared outside the context.
 */
#include "sheet_context.h"

#include <algorithm>
#include <cstring>

#include "devmode.h"
#include "driverrecord/custom_paper_file.h"
#include "driverrecord/device_profile.h"
#include "driverrecord/repair.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "paper_list.h"
#include "platform/activation_context.h"
#include "platform/ascii.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "queue_data.h"
#include "qx71xpui/setting_rules.h"
#include "selection_lists.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

using driverrecord::In;

constexpr UINT kCallerNameId = 300;
constexpr WORD kCallerVersion = 0x400;
constexpr UINT kManifestResource = 2;
// DMBIN value of each paper source code 0 to 7.
constexpr SHORT kSourceBins[] = {7, 1, 3, 2, 257, 258, 4, 11};

// The profile's resource library: a plain file name beside the module, by "MultiDevice"
// "Resource<index + 1>" when the index is below "Count".
HMODULE LoadProfileModule(int index) {
  // The index counts from 0 and the keys from 1, so index 0 reads "Resource1". A negative index
  // means no profile.
  if (index < 0 || index >= IniInt(u"MultiDevice", u"Count", 0)) return nullptr;
  const std::u16string key = u"Resource" + platform::Utf8ToWide(std::to_string(index + 1));
  WCHAR name[260]{};
  GetPrivateProfileStringW(u"MultiDevice", key.c_str(), u"", name, 260, DriverIni().c_str());
  const std::u16string file(name);
  // A separator, a colon or a dot entry could lead out of the module folder, so such a name counts
  // as no library.
  if (file.empty() || file.find_first_of(u"/\\:") != std::u16string::npos || file == u"." || file == u"..")
    return nullptr;
  return platform::LoadLibraryFrom(ModuleFolder(), file);
}

// The sizes are checked before the cast because CustomPaperCount lies in the private part. A count
// of 0 means the caller brings no papers.
bool CarriesCustomPapers(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmSize != sizeof(DEVMODEW) || devmode->dmDriverExtra < Column().privateSize)
    return false;
  const auto& driver = *reinterpret_cast<const driverrecord::DriverDevmode*>(devmode);
  return In(driver.Private.CustomPaperCount, 1, driverrecord::kCustomPaperSlots);
}

// The caller's DEVMODE as a full driver DEVMODE of the build, or nothing.
template <class Devmode>
bool FullCopy(const DEVMODEW* devmode, Devmode& copy) {
  // Has to precede the copy, which reads the full size of the build's structure whatever the
  // caller supplied.
  if (devmode == nullptr || devmode->dmSize != sizeof(DEVMODEW) || devmode->dmDriverExtra < Column().privateSize)
    return false;
  std::memcpy(&copy, devmode, sizeof copy);
  return true;
}

// The order matters: the DEVMODE merge comes first, then the queue's options replace what it
// brought, and the port and profile limits go last so that nothing overrides them.
template <class F>
void PrepareSettings(SheetContext& context, const std::u16string& port) {
  auto& settings = SettingsOf(context, F{});
  DOCUMENTPROPERTYHEADER& header = *context.header;
  typename F::Devmode in{}, out{};
  // If the input is not a full DEVMODE or there is no output buffer, the settings stay as loaded
  // from the queue.
  if (FullCopy(header.pdmIn, in) && header.pdmOut != nullptr) {
    // The caller's output is the base of the merge. If it is incomplete or fails validation, the
    // current settings take its place before the input is merged according to fMode.
    if (!FullCopy(header.pdmOut, out) || !ValidateDevmode(out)) DevmodeFromPrinterData(out, &settings);
    MergeDevmode(header.fMode, out, in);
    PrinterDataFromDevmode(out, settings);
    RefreshDevmodeUser(context.printerName, out);
  }
  // The installed options and communication settings are the queue's.
  typename F::Record stored{};
  StoredOrDefault(context.printerName, context.printer, stored);
  settings.DeviceOptions = stored.DeviceOptions;
  settings.CommSettings = stored.CommSettings;
  ApplyInstalledOptions(RuleRecord(&settings));
  if (IsLayoutFreePort(port)) {
    // 1000 is full size, so together with the lines below this leaves a plain layout of one page
    // per sheet.
    settings.PaperSettings.Zoom = 1000;
    settings.PaperSettings.FitToPaper = 0;
    settings.LayoutSettings.NupLayout = 0;
    settings.LayoutSettings.SeparatorLine = 0;
    settings.LayoutSettings.Booklet = 0;
  }
  if (context.profileIndex >= 0 && context.profileModule != nullptr) {
    const std::u16string profile = driverrecord::ProfileIni(DriverIni(), context.profileIndex);
    // The default of 1 means a profile without the key leaves Shift alone; only an explicit 0
    // turns it off.
    if (GetPrivateProfileIntW(u"UI", u"Shift", 1, profile.c_str()) == 0) settings.PaperSettings.Shift = 0;
  }
}

template <class F>
bool Apply(SheetContext& context) {
  auto& settings = SettingsOf(context, F{});
  // These fields repeat values of the groups as list indexes and flags, so they are refreshed here
  // before anything is saved or copied.
  settings.PaperIndex = ListIndexOfValue(kPaperList, settings.PaperSettings.PaperCode);
  settings.SourceIndex = ListIndexOfValue(kPaperSourceList, settings.PaperSettings.PaperSource);
  settings.Landscape = settings.PaperSettings.Orientation != 1 ? 1 : 0;
  settings.DefaultCopies = settings.PaperSettings.Copies;
  settings.Collate = settings.PaperSettings.Sort;
  settings.OutputOrder = settings.PaperSettings.OutputOrder;
  settings.ResolutionIndex = ListIndexOfValue(kResolutionList, settings.QualitySettings.Resolution);

  CachedGroups& cached = Cached();
  // The explicit return type makes the lambda return a reference. With plain auto it would return
  // a copy, and the assignments below would not reach the cache.
  auto& groups = [&]() -> typename F::Record& {
    if constexpr (F::kFax)
      return cached.fax;
    else
      return cached.printer;
  }();
  groups.PaperSettings = settings.PaperSettings;
  groups.LayoutSettings = settings.LayoutSettings;
  groups.QualitySettings = settings.QualitySettings;
  groups.DeviceOptions = settings.DeviceOptions;
  groups.DestinationSettings = settings.DestinationSettings;
  groups.ExtendedSettings = settings.ExtendedSettings;
  // Set once all six groups are in place, so the flag never goes with a partly written cache.
  cached.filled = true;

  CustomPaperList& papers = CustomPapers();
  if constexpr (!F::kFax) {
    settings.CustomPaperTotal = settings.PaperSettings.CustomPaperCount;
    // With a total of 0 the array keeps its old contents, so the total has to be read first.
    if (settings.CustomPaperTotal != 0)
      std::copy(papers.entries.begin(), papers.entries.end(), std::begin(settings.CustomPapers));
  }

  DOCUMENTPROPERTYHEADER& header = *context.header;
  bool saved = true;
  // A user default is saved to the queue and skips the settings copy to the output. The return
  // value reports only this save; the other branches leave it true.
  if ((header.fMode & DM_USER_DEFAULT) != 0) {
    saved = SavePrinterRecord(context.printer, settings);
  } else if (header.pdmOut != nullptr) {
    // The working buffer was sized by DevmodeSize when the context was created. Settings go into
    // it and are read back, so both hold the same values. The scrub comes after the read back and
    // before the copy, so it acts on what the caller receives and not on the settings.
    auto& working = *reinterpret_cast<typename F::Devmode*>(context.devmode.data());
    DevmodeFromPrinterData(working, &settings);
    PrinterDataFromDevmode(working, settings);
    driverrecord::ScrubPassword(working);
    CopyDevmodeToOutput(working.Public, header.pdmIn, *header.pdmOut);
  }

  if constexpr (!F::kFax) {
    // A count outside 0 to kCustomPaperSlots becomes 0, which protects the copies below and keeps
    // list, file and output in agreement.
    const INT count = In(settings.PaperSettings.CustomPaperCount, 0, driverrecord::kCustomPaperSlots)
                          ? settings.PaperSettings.CustomPaperCount
                          : 0;
    papers.count = count;
    const auto names = ReadQueueNames(context.printer);
    if (const auto file = CustomPaperFileOf(context.printer, names ? names->driver : std::u16string()))
      driverrecord::WriteCustomPapers(*file, papers.entries, count);
    DEVMODEW* out = header.pdmOut;
    // The cast needs the exact private layout. The preceding copy may have reduced dmDriverExtra
    // to the size of the caller's input, and such an output gets no paper list.
    if (out != nullptr && out->dmSize == sizeof(DEVMODEW) && out->dmDriverExtra == Column().privateSize) {
      auto& driver = *reinterpret_cast<driverrecord::DriverDevmode*>(out);
      driver.Private.CustomPaperCount = count;
      if (count > 0) std::copy(papers.entries.begin(), papers.entries.end(), std::begin(driver.Private.CustomPapers));
    }
  }
  return saved;
}

// The public fields an application reads, from the settings (printer build: duplex, source,
// collate and resolution; fax build: the resolution).
template <class F>
void SetPublicFields(const typename F::Record& settings, DEVMODEW& out) {
  const bool switchOn = AppDuplexActive(settings.AuthUserInfo.AppDuplex);
  if constexpr (F::kFax) {
    const INT resolution = settings.QualitySettings.Resolution;
    // Code 2 is 400 dpi, 3 is 600 and any other value 200.
    const SHORT dpi = resolution == 2 ? 400 : resolution == 3 ? 600 : 200;
    out.dmPrintQuality = out.dmYResolution = dpi;
    out.dmLogPixels = static_cast<WORD>(dpi);
    // With the switch on, dmPrintQuality carries a negative code instead: 200 gives -1, 400 gives
    // -2 and 600 gives -3. dmYResolution keeps the real dpi.
    if (switchOn) out.dmPrintQuality = dpi == 200 ? -1 : dpi == 400 ? -2 : -3;
  } else {
    out.dmDuplex = DuplexOfChoices(switchOn, settings.LayoutSettings, out.dmOrientation, out.dmDuplex);
    const INT source = settings.PaperSettings.PaperSource;
    // kSourceBins has eight entries; a source outside 0 to 7 leaves the caller's dmDefaultSource.
    if (In(source, 0, 7)) out.dmDefaultSource = kSourceBins[source];
    constexpr DWORD kCollateField = 0x8000;
    if (settings.AuthUserInfo.AppCollate == 1)
      out.dmFields |= kCollateField;
    else
      out.dmFields &= ~kCollateField;
    const SHORT dpi = settings.QualitySettings.Resolution == 1 ? 300 : 600;
    out.dmPrintQuality = out.dmYResolution = dpi;
    out.dmLogPixels = static_cast<WORD>(dpi);
    // The printer build numbers its codes the other way round from the fax build: the finer 600
    // dpi is -1 and 300 is -2.
    if (switchOn) out.dmPrintQuality = dpi == 600 ? -1 : -2;
  }
}

// Returns -1 only when there is no output to fill. A cancelled sheet, or an fMode asking for
// neither update nor copy, returns 1 with the output untouched.
template <class F>
LONG DocumentResult(SheetContext& context, LRESULT result) {
  DOCUMENTPROPERTYHEADER& header = *context.header;
  if (header.pdmOut == nullptr) return -1;
  if (result != CPSUI_OK || (header.fMode & (DM_UPDATE | DM_COPY)) == 0) return 1;
  auto& settings = SettingsOf(context, F{});
  auto& working = *reinterpret_cast<typename F::Devmode*>(context.devmode.data());
  DevmodeFromPrinterData(working, &settings);
  PrinterDataFromDevmode(working, settings);
  RefreshDevmodeUser(context.printerName, working);
  driverrecord::ScrubPassword(working);
  CopyDevmodeToOutput(working.Public, header.pdmIn, *header.pdmOut);
  if (!FormNames().empty()) {
    const std::vector<BYTE> table = driverrecord::BuildPrinterDb(FormNames());
    SavePrinterDataValue(context.printer, table.data(), static_cast<DWORD>(table.size()),
                         driverrecord::PairKind::PrinterDB);
  }
  // Must follow CopyDevmodeToOutput, which overwrites the public fields. The duplex choice also
  // takes the orientation and duplex value that copy left in the output.
  SetPublicFields<F>(settings, *header.pdmOut);
  return 1;
}

// Reads the queue's record afresh and takes over only the device options and communication
// settings, so other edits in the sheet are not saved. The merged record also replaces the
// context's settings.
template <class F>
bool DeviceResult(SheetContext& context) {
  auto& settings = SettingsOf(context, F{});
  typename F::Record stored{};
  StoredOrDefault(context.printerName, context.printer, stored);
  stored.DeviceOptions = settings.DeviceOptions;
  stored.CommSettings = settings.CommSettings;
  settings = stored;
  return SavePrinterRecord(context.printer, settings);
}

}  // namespace

// The printer handle is stored as given, and DestroyPropertySheetContext does not close it. The
// working DEVMODE starts zeroed at the running build's size.
std::unique_ptr<SheetContext> CreatePropertySheetContext(const std::u16string& name, HANDLE printer,
                                                         const DEVMODEW* input) {
  auto context = std::make_unique<SheetContext>();
  context->printer = printer;
  context->profileIndex = driverrecord::ProfileIndex(printer, DriverIni());
  context->profileModule = LoadProfileModule(context->profileIndex);
  context->printerName = name;
  context->devmode.assign(static_cast<std::size_t>(DevmodeSize()), 0);
  WithForms([&](auto forms) {
    auto& settings = SettingsOf(*context, forms);
    StoredOrDefault(name, printer, settings);
    if constexpr (!decltype(forms)::kFax) {
      // Runs after the stored record is loaded, so a contrast value kept with the printer
      // overrides the record's Density.
      ApplyDitherContrast(printer, settings.QualitySettings);
      CustomPaperList& list = CustomPapers();
      if (CarriesCustomPapers(input)) {
        list.fromDevmode = false;
        list.devmodeCount = 0;
      }
      const auto names = ReadQueueNames(printer);
      LoadCustomPapers(names ? names->driver : std::u16string(), printer, settings);
      list.fromDevmode = false;
    }
  });
  const std::u16string modulePath = platform::Utf8ToWide(platform::CurrentModulePath().string());
  // Names the manifest by resource id within this module, hence the flag that marks the resource
  // name as valid.
  ACTCTXW manifest{sizeof manifest,
                   ACTCTX_FLAG_RESOURCE_NAME_VALID,
                   modulePath.c_str(),
                   0,
                   0,
                   nullptr,
                   MAKEINTRESOURCEW(kManifestResource),
                   nullptr,
                   nullptr};
  context->activationContext = CreateActCtxW(&manifest);
  std::u16string nameCopy = name;
  PRINTER_DEFAULTSW everything{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE probe = nullptr;
  // Opening the printer with full access serves as the administrator test. The extra handle is
  // closed at once and the context keeps its own. An empty name is not probed and leaves the flag
  // unset.
  if (!nameCopy.empty() && OpenPrinterW(nameCopy.data(), &probe, &everything)) {
    context->administrator = true;
    ClosePrinter(probe);
  }
  return context;
}

// Takes a pointer already released from its unique_ptr, because it deletes the context itself. A
// failed CreateActCtxW gives the invalid handle value instead of null, so both are excluded before
// the release.
void DestroyPropertySheetContext(SheetContext* context) {
  if (context == nullptr) return;
  if (context->activationContext != nullptr && context->activationContext != INVALID_ACTCTX_HANDLE)
    ReleaseActCtx(context->activationContext);
  if (context->profileModule != nullptr) FreeLibrary(context->profileModule);
  delete context;
}

// The context owns the returned record, and another call replaces it, ending the earlier pointer.
// UserData holds the context's address, so the context must outlive the pages that use it.
PageParameters* BuildPageParameters(SheetContext& context) {
  auto record = std::make_unique<PageParameters>();
  *record = PageParameters{};
  record->cbSize = sizeof(PageParameters);
  record->Flags = static_cast<WORD>(CPSUIF_ABOUT_CALLBACK);
  record->hInstCaller = platform::CurrentModule();
  record->pCallerName = MAKEINTRESOURCEW(kCallerNameId);
  record->UserData = reinterpret_cast<ULONG_PTR>(&context);
  record->pOptItemName = Column().driverName;
  record->pDlgPage = CPSUI_PDLGPAGE_PRINTERPROP;
  record->CallerVersion = kCallerVersion;
  context.pageParameters = std::move(record);
  return context.pageParameters.get();
}

// The http prefix and "FILE:" match in any case, and "FILE:" has to be the whole name: "file:"
// matches, "FILE:1" does not. Two leading backslashes mark a network path.
bool IsLayoutFreePort(std::u16string_view port) {
  const std::string text = platform::WideToUtf8(port);
  return platform::AsciiStartsWithNoCase(text, "http://") || text.starts_with("\\\\") ||
         platform::AsciiEqualsNoCase(text, "FILE:");
}

void PrepareDocumentSettings(SheetContext& context, const std::u16string& port) {
  WithForms([&](auto forms) { PrepareSettings<decltype(forms)>(context, port); });
}

bool ApplyDocumentSettings(SheetContext& context) {
  if (context.header == nullptr) return false;
  return WithForms([&](auto forms) { return Apply<decltype(forms)>(context); });
}

LONG SetDocumentResult(SheetContext& context, LRESULT result) {
  if (context.header == nullptr) return -1;
  return WithForms([&](auto forms) { return DocumentResult<decltype(forms)>(context, result); });
}

bool SetDeviceResult(SheetContext& context) {
  return WithForms([&](auto forms) { return DeviceResult<decltype(forms)>(context); });
}

// Each private part starts at its own structure's dmSize, so the two parts are copied separately.
// With 220 + 1000 bytes copied into 200 + 800, the public copy takes 200, the private copy reads
// from offset 220 and takes 800, and the result is 1000.
std::size_t CopyDevmode(const DEVMODEW& from, DEVMODEW& to) {
  const WORD version = to.dmDriverVersion, size = to.dmSize, extra = to.dmDriverExtra;
  const std::size_t publicPart = std::min(from.dmSize, size);
  const std::size_t privatePart = std::min(from.dmDriverExtra, extra);
  std::memmove(&to, &from, publicPart);
  std::memmove(reinterpret_cast<BYTE*>(&to) + size, reinterpret_cast<const BYTE*>(&from) + from.dmSize, privatePart);
  // The public copy overwrote the target's version and sizes. They are put back from the saved
  // values, because they describe the target's own buffer.
  to.dmDriverVersion = version;
  to.dmSize = size;
  to.dmDriverExtra = extra;
  return publicPart + privatePart;
}

// Without an input, the output's own sizes limit a straight copy. With one, the smaller of input
// and result sets the public and the private size separately, each with its version, and
// CopyDevmode keeps to them. An input with 500 private bytes against a result with 900 gives an
// output of 500. FALSE means no byte was copied.
BOOL CopyDevmodeToOutput(const DEVMODEW& result, const DEVMODEW* input, DEVMODEW& output) {
  if (input == nullptr) {
    const std::size_t bytes =
        std::min<std::size_t>(result.dmSize + result.dmDriverExtra, output.dmSize + output.dmDriverExtra);
    std::memmove(&output, &result, bytes);
    return bytes != 0;
  }
  if (input->dmSize <= result.dmSize) {
    output.dmSpecVersion = input->dmSpecVersion;
    output.dmSize = input->dmSize;
  } else {
    output.dmSpecVersion = result.dmSpecVersion;
    output.dmSize = result.dmSize;
  }
  if (input->dmDriverExtra <= result.dmDriverExtra) {
    output.dmDriverVersion = input->dmDriverVersion;
    output.dmDriverExtra = input->dmDriverExtra;
  } else {
    output.dmDriverVersion = result.dmDriverVersion;
    output.dmDriverExtra = result.dmDriverExtra;
  }
  return CopyDevmode(result, output) != 0;
}

// A missing or unreadable value leaves Density as it was.
void ApplyDitherContrast(HANDLE printer, driverrecord::QualitySettings& quality) {
  const auto pair = driverrecord::ReadPrinterDataPair(printer, driverrecord::PairKind::DitherContrast);
  if (!pair) return;
  if (const auto contrast = driverrecord::ParseDitherContrast(*pair)) quality.Density = *contrast;
}

}  // namespace qx71xpui
