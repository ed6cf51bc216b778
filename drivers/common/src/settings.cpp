// Default records, the public DEVMODE, unit conversions, group copies and the password scrub.
#include "driverrecord/settings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "platform/locale.h"
#include "platform/profile.h"

namespace driverrecord {
namespace {

constexpr const char16_t* kDeviceOptionSection = u"DeviceOption";

// A missing key or file reads as 0, that is, off; a nonzero number counts as on.
bool IniFlag(const char16_t* section, const char16_t* key, const std::u16string& driverIni) {
  return GetPrivateProfileIntW(section, key, 0, driverIni.c_str()) != 0;
}

// The defaults both builds share (public fields, paper, layout, quality, destination, comm).
template <class Record>
void SetCommonDefaults(Record& record, bool usMeasure) {
  // Clears the whole record first, so a field not set below is 0; anything filled in before this
  // call is lost.
  std::memset(&record, 0, sizeof record);
  const INT measure = usMeasure ? 1 : 0;
  record.PaperIndex = usMeasure ? kLetterPaperIndex : kA4PaperIndex;
  record.DefaultCopies = 1;
  record.ResolutionIndex = 1;
  record.PrintOption1 = 1;

  PaperSettings& paper = record.PaperSettings;
  paper.Copies = 1;
  paper.PaperCode = usMeasure ? kLetterPaperCode : kA4PaperCode;
  paper.Orientation = 1;
  paper.OutputPaper = -1;
  paper.Zoom = 1000;
  paper.CoverSource = 6;

  record.LayoutSettings.BindingSide = 1;
  record.LayoutSettings.MarginInches = measure;
  record.QualitySettings.Resolution = 3;

  // Both blocks stay off, but already hold the position and unit that RepairFinishing would fall
  // back to.
  for (FinishingBlock* block : {&record.DestinationSettings.Staple, &record.DestinationSettings.Punch}) {
    block->Position = 1;
    block->UnitInches = measure;
  }
  record.DeviceOptions.Tag = kDeviceOptionsTag;
  record.CommSettings.HttpPort = 80;
}

// The private header and the public DEVMODE of both builds; `appCollate` adds collate to dmFields.
void FillPublic(DEVMODEW& dm, PrivateHeader& header, INT privateSize, const PublicChoices& choices,
                std::span<const SHORT> qualities, INT defaultResolution, bool appCollate) {
  // The names below are cut one short of their arrays, and this zero fill supplies their
  // terminators: a 40-character device name keeps 31.
  std::memset(&dm, 0, sizeof dm);
  const std::size_t nameChars = std::min<std::size_t>(choices.DeviceName.size(), CCHDEVICENAME - 1);
  std::copy_n(choices.DeviceName.data(), nameChars, dm.dmDeviceName);
  const std::size_t formChars = std::min<std::size_t>(choices.Paper.FormName.size(), CCHFORMNAME - 1);
  std::copy_n(choices.Paper.FormName.data(), formChars, dm.dmFormName);

  dm.dmSpecVersion = kSpecVersion;
  dm.dmDriverVersion = choices.DriverVersion;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = static_cast<WORD>(privateSize);
  // The two masks differ in bit 0x8000, DM_COLLATE. dmCollate itself is filled in either way.
  dm.dmFields = appCollate ? 0x1D703 : 0x15703;
  dm.dmOrientation = choices.Landscape ? 2 : 1;
  dm.dmPaperSize = choices.Paper.PaperSize;
  // Sizes from 256 (DMPAPER_USER) up are not standard papers, so they carry their own measures;
  // for the others width and length stay 0.
  if (choices.Paper.PaperSize >= 256) {
    dm.dmPaperWidth = choices.Paper.Width;
    dm.dmPaperLength = choices.Paper.Length;
  }
  dm.dmScale = 100;
  dm.dmCopies = static_cast<SHORT>(choices.Copies);
  dm.dmDefaultSource = BinCodeOfSource(choices.SourceIndex);
  // An index outside the table takes the build's default, which must itself be a valid index:
  // printer index 2 becomes 1 (600), fax index 5 becomes 0 (200).
  const INT resolution =
      choices.ResolutionIndex >= 0 && static_cast<std::size_t>(choices.ResolutionIndex) < qualities.size()
          ? choices.ResolutionIndex
          : defaultResolution;
  dm.dmPrintQuality = dm.dmYResolution = qualities[resolution];
  dm.dmLogPixels = static_cast<WORD>(qualities[resolution]);
  dm.dmColor = 1;
  dm.dmDuplex = 1;
  dm.dmTTOption = 1;
  dm.dmCollate = choices.Collate ? 1 : 0;
  dm.dmICMMethod = 1;

  header.Reserved1 = 0;
  header.OptionCode1 = OptionCode1(choices.Option1);
  header.OptionCode2 = OptionCode2(choices.Option2);
  header.Collate = choices.Collate ? 1 : 0;
  header.OutputOrder = choices.OutputOrder ? 1 : 0;
  header.CountryCode = choices.CountryCode;
  // Must equal dmDriverExtra: CheckDevmodeStructure and ScrubPassword refuse a DEVMODE where the
  // two differ.
  header.PrivateSize = privateSize;
}

// Serves both directions, as record and private part name their groups alike. The password travels
// with AuthUserInfo, so a copy that must not hold it needs ScrubPassword afterwards. The custom
// paper entries are not among the groups; CopyCustomPapersToDevmode carries them.
template <class From, class To>
void CopyGroups(const From& from, To& to, bool destination) {
  to.PaperSettings = from.PaperSettings;
  to.LayoutSettings = from.LayoutSettings;
  to.QualitySettings = from.QualitySettings;
  to.DeviceOptions = from.DeviceOptions;
  if (destination) to.DestinationSettings = from.DestinationSettings;
  to.ExtendedSettings = from.ExtendedSettings;
  to.AuthUserInfo = from.AuthUserInfo;
  to.CommSettings = from.CommSettings;
}

INT Clamp(long long value, INT low, INT high) { return static_cast<INT>(std::clamp<long long>(value, low, high)); }

}  // namespace

// LOCALE_IMEASURE is "1" for U.S. measure and "0" for metric; a failed query counts as U.S.
bool IsUsMeasure() {
  WCHAR measure[4] = {};
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) == 0 || std::u16string(measure) == u"1";
}

void ReadDeviceOptions(DeviceOptions& options, const std::u16string& driverIni) {
  std::memset(&options, 0, sizeof options);
  options.BypassTray = 1;
  options.Tag = kDeviceOptionsTag;
  const auto flag = [&](const char16_t* key) { return IniFlag(kDeviceOptionSection, key, driverIni); };
  // The largest cassette option wins and implies the smaller ones: "Cassette4" also sets 3 and 2,
  // whatever their own keys say. The large capacity unit implies Cassette2 alone.
  if (flag(u"LargeCapacityCassette")) {
    options.LargeCapacityCabinet = options.Cassette2 = 1;
  } else if (flag(u"Cassette4")) {
    options.Cassette4 = options.Cassette3 = options.Cassette2 = 1;
  } else if (flag(u"Cassette3")) {
    options.Cassette3 = options.Cassette2 = 1;
  } else if (flag(u"Cassette2")) {
    options.Cassette2 = 1;
  }
  options.DuplexUnit = flag(u"DuplexUnit") ? 1 : 0;
  // A punch unit implies the finisher, and the two-bin tray is looked at only when neither is
  // present.
  if (flag(u"PunchUnit")) {
    options.PunchUnit = options.Finisher = 1;
  } else if (flag(u"Finisher")) {
    options.Finisher = 1;
  } else if (flag(u"2BinTray")) {
    options.TwoBinTray = 1;
  }
}

void InitDefaultPrinterData(PrinterData& record, const std::u16string& driverIni, bool usMeasure) {
  SetCommonDefaults(record, usMeasure);
  record.QualitySettings.SlowSpeed = IniFlag(u"RegEntry", u"SlowSpeed", driverIni) ? 1 : 0;
  // Has to follow SetCommonDefaults, whose clearing would wipe the options read here.
  ReadDeviceOptions(record.DeviceOptions, driverIni);
}

void InitDefaultPrinterData(fax::PrinterData& record, bool usMeasure) {
  SetCommonDefaults(record, usMeasure);
  // Replaces the shared defaults by index 0, the 200 dpi entry that the fax FillPublicDevmode also
  // falls back to.
  record.ResolutionIndex = 0;
  record.QualitySettings.Resolution = 0;
}

// Maps a source index to a DEVMODE bin: 0 gives 7 (DMBIN_AUTO), and 4 and 5 give 257 and 258, in
// the driver-defined range above DMBIN_USER. An index outside 0 to 7 gives 15 (DMBIN_FORMSOURCE).
SHORT BinCodeOfSource(INT sourceIndex) {
  static constexpr SHORT kBins[] = {7, 1, 3, 2, 257, 258, 4, 11};
  return sourceIndex >= 0 && sourceIndex < 8 ? kBins[sourceIndex] : 15;
}

// Swaps 0 and 2; every other value, 1 included, gives 1.
INT OptionCode1(INT option1) { return option1 == 0 ? 2 : option1 == 2 ? 0 : 1; }

INT OptionCode2(INT option2) {
  static constexpr INT kCodes[] = {0, 1, 2, 3, 11};
  return option2 >= 0 && option2 < 5 ? kCodes[option2] : 0;
}

// AppCollate is read from the private part, so that must be filled before this call. The result is
// 1 even for a null pointer and tells the caller nothing about success.
int FillPublicDevmode(DriverDevmode* devmode, const PublicChoices& choices) {
  if (devmode == nullptr) return 1;
  static constexpr SHORT kQualities[] = {300, 600};
  FillPublic(devmode->Public, devmode->Private.Header, kPrivateSize, choices, kQualities, 1,
             devmode->Private.AuthUserInfo.AppCollate == 1);
  return 1;
}

int FillPublicDevmode(fax::DriverDevmode* devmode, const PublicChoices& choices) {
  if (devmode == nullptr) return 1;
  static constexpr SHORT kQualities[] = {200, 400, 600};
  FillPublic(devmode->Public, devmode->Private.Header, kFaxPrivateSize, choices, kQualities, 0, false);
  return 1;
}

// From tenths of a millimetre to hundredths of an inch. One extra digit is kept for rounding: 300
// gives 1181, plus 5 is 1186, and the last division gives 118. The product is 64-bit so it cannot
// overflow, and the result is held between low and high.
INT MillimetreToInch(INT value, INT low, INT high) {
  return Clamp((static_cast<long long>(value) * 1000 / 254 + 5) / 10, low, high);
}

// The way back: 118 times 254 is 29972, plus 50 is 30022, which gives 300.
INT InchToMillimetre(INT value, INT low, INT high) {
  return Clamp((static_cast<long long>(value) * 254 + 50) / 100, low, high);
}

void CopyGroupsToDevmode(const PrinterData& record, DriverDevmode& devmode) {
  CopyGroups(record, devmode.Private, true);
}
void CopyGroupsToDevmode(const fax::PrinterData& record, fax::DriverDevmode& devmode) {
  CopyGroups(record, devmode.Private, false);
}
void CopyGroupsFromDevmode(const DriverDevmode& devmode, PrinterData& record) {
  CopyGroups(devmode.Private, record, true);
}
void CopyGroupsFromDevmode(const fax::DriverDevmode& devmode, fax::PrinterData& record) {
  CopyGroups(devmode.Private, record, false);
}

void CopyCustomPapersToDevmode(const PrinterData& record, DriverDevmode& devmode) {
  const INT count = record.PaperSettings.CustomPaperCount;
  // A count outside the slots becomes 0, which also keeps the copy below inside both arrays.
  // Entries after the count keep what the DEVMODE held.
  devmode.Private.CustomPaperCount = count >= 0 && count <= kCustomPaperSlots ? count : 0;
  std::copy_n(record.CustomPapers, devmode.Private.CustomPaperCount, devmode.Private.CustomPapers);
}

void ScrubPassword(PrinterData& record) {
  // Clears the whole field, so no characters remain behind an early terminator.
  std::memset(record.AuthUserInfo.Password, 0, sizeof record.AuthUserInfo.Password);
}
void ScrubPassword(fax::PrinterData& record) {
  std::memset(record.AuthUserInfo.Password, 0, sizeof record.AuthUserInfo.Password);
}
void ScrubPassword(DriverDevmode& devmode) {
  std::memset(devmode.Private.AuthUserInfo.Password, 0, sizeof devmode.Private.AuthUserInfo.Password);
}
void ScrubPassword(fax::DriverDevmode& devmode) {
  std::memset(devmode.Private.AuthUserInfo.Password, 0, sizeof devmode.Private.AuthUserInfo.Password);
}

// For a DEVMODE whose build is not known. The sizes and the private size word must agree before
// anything is written; otherwise the answer is FALSE and the block is unchanged. The caller must
// supply dmSize + dmDriverExtra bytes, as no length is passed to check against.
BOOL ScrubPassword(DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmSize != sizeof(DEVMODEW)) return FALSE;
  const INT extra = devmode->dmDriverExtra;
  if (extra != kPrivateSize && extra != kFaxPrivateSize) return FALSE;
  // Both builds keep the private size word and the password at the same DEVMODE offsets.
  static_assert(offsetof(DriverDevmode, Private.AuthUserInfo.Password) ==
                offsetof(fax::DriverDevmode, Private.AuthUserInfo.Password));
  auto* bytes = reinterpret_cast<BYTE*>(devmode);
  INT privateSize = 0;
  std::memcpy(&privateSize, bytes + offsetof(DriverDevmode, Private.Header.PrivateSize), sizeof privateSize);
  if (privateSize != extra) return FALSE;
  std::memset(bytes + offsetof(DriverDevmode, Private.AuthUserInfo.Password), 0, sizeof(AuthUserInfo::Password));
  return TRUE;
}

}  // namespace driverrecord
