#pragma once

// The driver settings record and its DEVMODE form, shared by the raster rendering drivers and
// their interface DLLs, in the printer build and the fax build.
//
// - `PrinterData` is the queue's printer data value "PrinterData": 4896 bytes (fax 4888).
// - The driver's DEVMODE (`DriverDevmode`) is the 220-byte public DEVMODEW followed by
//   `PrivateDevmode`: 4884 bytes (fax 4876), 5104 (5096) in all. From DEVMODE offset 248 on, a
//   field lies 208 bytes after the same field of `PrinterData`.
// Both builds share the groups but `AuthUserInfo` (420 bytes, fax 416 without AppCollate), so the
// fax forms live in namespace `driverrecord::fax` under the same names. All integers are
// little-endian int32 unless a width is given; reserved bytes are zero in a default record and
// carried unchanged by every copy. Every size and offset is fixed by the static_asserts below.
#include <cstddef>

#include "platform/spooler_types.h"
#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace driverrecord {

inline constexpr int kCustomPaperSlots = 50;
inline constexpr int kFirstCustomPaperId = 257;
inline constexpr int kLastCustomPaperId = 306;

// Text limits in characters, each field holding the terminating zero after them.
inline constexpr std::size_t kDisplayNameLimit = 64;
inline constexpr std::size_t kUserNameLimit = 64;
inline constexpr std::size_t kUserGroupLimit = 30;
inline constexpr std::size_t kPasswordLimit = 32;
inline constexpr std::size_t kCustomPaperNameLimit = 31;

struct PaperSettings {
  INT Copies;
  INT Sort;
  INT PaperCode;
  INT CustomPaperCount;
  INT Reserved1[2];
  INT PaperSource;
  INT OutputTray;
  INT PaperType;
  INT Orientation;
  INT Shift;
  INT OutputOrder;
  INT UseOutputPaper;
  INT OutputPaper;
  INT FitToPaper;
  INT Zoom;
  INT PaintApplication;  // the renderers read it as their scaled-rendering switch
  INT NotBlankPaperPrinting;
  INT CrissCross;
  INT GraphicEnhanced;
  INT CoverSheet;
  INT CoverSource;
  INT CoverPaper;
  INT CoverOrientation;
};

struct LayoutSettings {
  INT NupLayout;
  INT Reserved1;
  INT PageOrder;
  INT Reserved2;
  INT SeparatorLine;
  INT Reserved3[4];
  INT Booklet;
  INT BindingPosition;
  INT Duplex;
  INT BindingSide;
  INT MarginInches;
  INT FrontMargin;
  INT BackMargin;
  BYTE Reserved4[16];
};

struct QualitySettings {
  INT TonerSaving;
  INT Density;
  INT SlowSpeed;
  INT Resolution;
  BYTE Reserved1[12];
  INT QualityCode;
};

struct DeviceOptions {
  INT Reserved1;
  INT BypassTray;
  INT Cassette2;
  INT Cassette3;
  INT Cassette4;
  INT Cassette5;
  INT LargeCapacityCabinet;
  INT DuplexUnit;
  INT ShiftUnit;
  INT TwoBinTray;
  INT Finisher;
  INT PunchUnit;
  INT Tag;  // always kDeviceOptionsTag
  BYTE Reserved2[12];
};
inline constexpr INT kDeviceOptionsTag = 16;

// One staple or punch block.
struct FinishingBlock {
  INT On;
  INT Position;
  INT UnitInches;
  INT Reserved1;
  INT OffsetInches;  // 1: the offsets are in inch units (0 to 118), else millimetre units (0 to 300)
  INT FirstOffset;
  INT SecondOffset;
  INT Reserved2;
};

struct DestinationSettings {
  FinishingBlock Staple;
  FinishingBlock Punch;
};

struct ExtendedSettings {
  BYTE Reserved1[60];
  INT FaxTxDocList;
  INT FaxBrowser;
  INT FaxItem;
};

// The printer form; its first 336 bytes are the authentication library's user record.
struct AuthUserInfo {
  AuthenticationUserInfoW User;
  WCHAR Password[36];
  INT SecurePrint;
  INT AppDuplex;
  INT AppCollate;  // 1: the public DEVMODE announces its collate field
};

struct CommSettings {
  INT UsePort;
  INT HttpPort;
};

struct CustomPaperEntry {
  INT Id;      // 257 to 306
  INT Metric;  // not 0: width and length are in inch units
  INT Width;
  INT Length;
  WCHAR Name[32];
};

// The groups are named as their types; the qualified type names keep the member names free.
struct PrinterData {
  INT PaperIndex;
  INT SourceIndex;
  INT Landscape;
  INT DefaultCopies;
  INT Collate;
  INT ResolutionIndex;
  INT PrintOption1;
  INT PrintOption2;
  INT OutputOrder;
  INT Reserved1;
  driverrecord::PaperSettings PaperSettings;
  driverrecord::LayoutSettings LayoutSettings;
  driverrecord::QualitySettings QualitySettings;
  driverrecord::DeviceOptions DeviceOptions;
  driverrecord::DestinationSettings DestinationSettings;
  driverrecord::ExtendedSettings ExtendedSettings;
  driverrecord::AuthUserInfo AuthUserInfo;
  driverrecord::CommSettings CommSettings;
  INT CustomPaperTotal;
  BYTE Reserved2[12];
  CustomPaperEntry CustomPapers[kCustomPaperSlots];
  BYTE Reserved3[4];
};

// The DEVMODE header that opens the private part (DEVMODE offsets 220 to 247).
struct PrivateHeader {
  INT Reserved1;
  INT OptionCode1;  // from PrinterData.PrintOption1: 0, 1, 2 give 2, 1, 0
  INT OptionCode2;  // from PrinterData.PrintOption2: 0 to 4 give 0, 1, 2, 3, 11
  INT Collate;
  INT OutputOrder;
  INT CountryCode;  // -1: none
  INT PrivateSize;
};

struct PrivateDevmode {
  PrivateHeader Header;
  driverrecord::PaperSettings PaperSettings;
  driverrecord::LayoutSettings LayoutSettings;
  driverrecord::QualitySettings QualitySettings;
  driverrecord::DeviceOptions DeviceOptions;
  driverrecord::DestinationSettings DestinationSettings;
  driverrecord::ExtendedSettings ExtendedSettings;
  driverrecord::AuthUserInfo AuthUserInfo;
  driverrecord::CommSettings CommSettings;
  INT CustomPaperCount;  // equal to PaperSettings.CustomPaperCount
  BYTE Reserved1[12];
  CustomPaperEntry CustomPapers[kCustomPaperSlots];
  BYTE Reserved2[4];
};

struct DriverDevmode {
  DEVMODEW Public;
  PrivateDevmode Private;
};

namespace fax {

struct AuthUserInfo {
  AuthenticationUserInfoW User;
  WCHAR Password[36];
  INT SecurePrint;
  INT AppDuplex;
};

// The fax build has no custom papers: PaperSettings.CustomPaperCount stays 0.
struct PrinterData {
  INT PaperIndex;
  INT SourceIndex;
  INT Landscape;
  INT DefaultCopies;
  INT Collate;
  INT ResolutionIndex;
  INT PrintOption1;
  INT PrintOption2;
  INT OutputOrder;
  INT Reserved1;
  driverrecord::PaperSettings PaperSettings;
  driverrecord::LayoutSettings LayoutSettings;
  driverrecord::QualitySettings QualitySettings;
  driverrecord::DeviceOptions DeviceOptions;
  driverrecord::DestinationSettings DestinationSettings;
  driverrecord::ExtendedSettings ExtendedSettings;
  fax::AuthUserInfo AuthUserInfo;
  driverrecord::CommSettings CommSettings;
  BYTE Reserved2[4016];
};

struct PrivateDevmode {
  PrivateHeader Header;
  driverrecord::PaperSettings PaperSettings;
  driverrecord::LayoutSettings LayoutSettings;
  driverrecord::QualitySettings QualitySettings;
  driverrecord::DeviceOptions DeviceOptions;
  driverrecord::DestinationSettings DestinationSettings;
  driverrecord::ExtendedSettings ExtendedSettings;
  fax::AuthUserInfo AuthUserInfo;
  driverrecord::CommSettings CommSettings;
  BYTE Reserved1[4016];
};

struct DriverDevmode {
  DEVMODEW Public;
  PrivateDevmode Private;
};

}  // namespace fax

// The DEVMODE header values of each build.
inline constexpr WORD kSpecVersion = 0x401;
inline constexpr WORD kInterfaceDriverVersion = 0x400;  // written by the interface DLLs
inline constexpr WORD kRendererDriverVersion = 0x500;   // written by the rendering drivers
inline constexpr INT kPrivateSize = sizeof(PrivateDevmode);
inline constexpr INT kFaxPrivateSize = sizeof(fax::PrivateDevmode);
inline constexpr std::size_t kGroupShift = 208;  // DEVMODE offset minus PrinterData offset

// Sizes and offsets are the stored contract.
static_assert(sizeof(PaperSettings) == 96 && sizeof(LayoutSettings) == 80 && sizeof(QualitySettings) == 32);
static_assert(sizeof(DeviceOptions) == 64 && sizeof(DestinationSettings) == 64 && sizeof(ExtendedSettings) == 72);
static_assert(sizeof(AuthUserInfo) == 420 && sizeof(fax::AuthUserInfo) == 416 && sizeof(CommSettings) == 8);
static_assert(sizeof(CustomPaperEntry) == 80 && offsetof(CustomPaperEntry, Name) == 16);
static_assert(offsetof(AuthUserInfo, User) == 0 && sizeof(AuthenticationUserInfoW) == 336);
static_assert(offsetof(AuthUserInfo, Password) == 336 && offsetof(AuthUserInfo, SecurePrint) == 408);
static_assert(offsetof(AuthUserInfo, AppDuplex) == 412 && offsetof(AuthUserInfo, AppCollate) == 416);
static_assert(offsetof(fax::AuthUserInfo, Password) == 336 && offsetof(fax::AuthUserInfo, AppDuplex) == 412);
static_assert(offsetof(PaperSettings, PaintApplication) == 64 && offsetof(PaperSettings, CoverOrientation) == 92);
static_assert(offsetof(LayoutSettings, Booklet) == 36 && offsetof(LayoutSettings, BackMargin) == 60);
static_assert(offsetof(QualitySettings, QualityCode) == 28 && offsetof(DeviceOptions, Tag) == 48);
static_assert(offsetof(DestinationSettings, Punch) == 32 && offsetof(ExtendedSettings, FaxTxDocList) == 60);

static_assert(sizeof(PrinterData) == 4896);
static_assert(offsetof(PrinterData, OutputOrder) == 32 && offsetof(PrinterData, PaperSettings) == 40);
static_assert(offsetof(PrinterData, LayoutSettings) == 136 && offsetof(PrinterData, QualitySettings) == 216);
static_assert(offsetof(PrinterData, DeviceOptions) == 248 && offsetof(PrinterData, DestinationSettings) == 312);
static_assert(offsetof(PrinterData, ExtendedSettings) == 376 && offsetof(PrinterData, AuthUserInfo) == 448);
static_assert(offsetof(PrinterData, CommSettings) == 868 && offsetof(PrinterData, CustomPaperTotal) == 876);
static_assert(offsetof(PrinterData, CustomPapers) == 892);
static_assert(sizeof(fax::PrinterData) == 4888);
static_assert(offsetof(fax::PrinterData, AuthUserInfo) == 448 && offsetof(fax::PrinterData, CommSettings) == 864);
static_assert(offsetof(fax::PrinterData, CommSettings) + offsetof(CommSettings, HttpPort) == 868);

static_assert(sizeof(DEVMODEW) == 220 && sizeof(PrivateHeader) == 28);
static_assert(sizeof(PrivateDevmode) == 4884 && sizeof(DriverDevmode) == 5104);
static_assert(sizeof(fax::PrivateDevmode) == 4876 && sizeof(fax::DriverDevmode) == 5096);
static_assert(offsetof(DriverDevmode, Private) == 220);
static_assert(offsetof(DriverDevmode, Private.Header.OptionCode1) == 224);
static_assert(offsetof(DriverDevmode, Private.Header.CountryCode) == 240);
static_assert(offsetof(DriverDevmode, Private.Header.PrivateSize) == 244);
static_assert(offsetof(DriverDevmode, Private.PaperSettings) == offsetof(PrinterData, PaperSettings) + kGroupShift);
static_assert(offsetof(DriverDevmode, Private.AuthUserInfo) == offsetof(PrinterData, AuthUserInfo) + kGroupShift);
static_assert(offsetof(DriverDevmode, Private.CommSettings) == offsetof(PrinterData, CommSettings) + kGroupShift);
static_assert(offsetof(DriverDevmode, Private.CustomPaperCount) == 1084);
static_assert(offsetof(DriverDevmode, Private.CustomPapers) == 1100);
static_assert(offsetof(fax::DriverDevmode, Private.AuthUserInfo) == 656);
static_assert(offsetof(fax::DriverDevmode, Private.CommSettings) == 1072);
static_assert(offsetof(fax::DriverDevmode, Private.CommSettings) ==
              offsetof(fax::PrinterData, CommSettings) + kGroupShift);

}  // namespace driverrecord
