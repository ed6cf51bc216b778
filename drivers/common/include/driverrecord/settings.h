#pragma once

// The default record, the public DEVMODE that accompanies a record, unit conversions, the group
// copies between a record and a DEVMODE, and the one place where a password leaves a record.
// Every function has a printer and a fax overload; the fax build reads nothing from its driver
// file and has no custom papers.
#include <string>
#include <string_view>

#include "driverrecord/records.h"

namespace driverrecord {

// Indexes of Letter (paper code 3) and A4 (paper code 0) in the paper tables of both builds.
inline constexpr INT kLetterPaperIndex = 0;
inline constexpr INT kA4PaperIndex = 5;
inline constexpr INT kLetterPaperCode = 3;
inline constexpr INT kA4PaperCode = 0;

// The user's measurement system: the user locale's iMeasure (LOCALE_IMEASURE) is 1 (US); US when it
// cannot be read.
bool IsUsMeasure();

// Zeroes the record and sets the defaults. The printer build reads "SlowSpeed" of section
// "RegEntry" and the installed options (ReadDeviceOptions) from the driver file `driverIni`; a
// missing file counts as every key 0.
void InitDefaultPrinterData(PrinterData& record, const std::u16string& driverIni, bool usMeasure);
void InitDefaultPrinterData(fax::PrinterData& record, bool usMeasure);

// The printer's installed options from section "DeviceOption" of the driver file.
void ReadDeviceOptions(DeviceOptions& options, const std::u16string& driverIni);

// What differs per caller of FillPublicDevmode: the paper at the paper index as the paper table
// gives it, and the driver version word (kInterfaceDriverVersion or kRendererDriverVersion).
struct DevmodePaper {
  SHORT PaperSize = 0;  // the Windows paper size code
  SHORT Width = 0;      // for a code of 256 and up: the paper in the chosen orientation
  SHORT Length = 0;
  std::u16string_view FormName;
};

struct PublicChoices {
  std::u16string_view DeviceName;
  DevmodePaper Paper;
  INT SourceIndex = 0;
  bool Landscape = false;
  INT Copies = 1;
  bool Collate = false;
  INT ResolutionIndex = 0;
  INT Option1 = 1;
  INT Option2 = 0;
  bool OutputOrder = false;
  WORD DriverVersion = kInterfaceDriverVersion;
  INT CountryCode = -1;
};

inline constexpr const char16_t* kDeviceName = u"Tervane Printer";

// Writes the public DEVMODE and the private header (offsets 220 to 247); the groups stay as they
// are. Names are cut to 31 characters. Returns 1; does nothing for a null DEVMODE.
int FillPublicDevmode(DriverDevmode* devmode, const PublicChoices& choices);
int FillPublicDevmode(fax::DriverDevmode* devmode, const PublicChoices& choices);

// The Windows bin code of a source index (15 from index 8 on) and the private header codes.
SHORT BinCodeOfSource(INT sourceIndex);
INT OptionCode1(INT option1);
INT OptionCode2(INT option2);

// Unit conversions in integer arithmetic, each result clamped to [low, high]: millimetre units
// (tenths of a millimetre) to inch units (hundredths of an inch) and back.
INT MillimetreToInch(INT value, INT low, INT high);
INT InchToMillimetre(INT value, INT low, INT high);

// Copies the groups (PaperSettings to CommSettings) between a record and a DEVMODE; the fax build
// leaves DestinationSettings out. Custom papers are copied by CopyCustomPapersToDevmode only.
void CopyGroupsToDevmode(const PrinterData& record, DriverDevmode& devmode);
void CopyGroupsToDevmode(const fax::PrinterData& record, fax::DriverDevmode& devmode);
void CopyGroupsFromDevmode(const DriverDevmode& devmode, PrinterData& record);
void CopyGroupsFromDevmode(const fax::DriverDevmode& devmode, fax::PrinterData& record);
// The DEVMODE's custom count becomes PaperSettings.CustomPaperCount when it lies from 0 to 50,
// else 0, and that many entries are copied.
void CopyCustomPapersToDevmode(const PrinterData& record, DriverDevmode& devmode);

// The password's one way out of the process: zeroes AuthUserInfo.Password of a record written to
// printer data or of a DEVMODE handed to a caller or the spooler. In-process copies keep it.
void ScrubPassword(PrinterData& record);
void ScrubPassword(fax::PrinterData& record);
void ScrubPassword(DriverDevmode& devmode);
void ScrubPassword(fax::DriverDevmode& devmode);
// A DEVMODE seen only through its public part: zeroed when it is the driver's of either build
// (dmSize 220, dmDriverExtra and private size word of the build); TRUE when it was.
BOOL ScrubPassword(DEVMODEW* devmode);

}  // namespace driverrecord
