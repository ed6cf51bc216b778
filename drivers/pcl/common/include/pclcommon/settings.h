#pragma once

// The job settings of the PCL drivers: their DEVMODE with its private part, the queue's
// "PrinterData" value as the drivers read it, the paper tables, and the reading and merging of a
// job's settings. The drivers' own user interface writes these records; the drivers only read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/spooler_types.h"
#include "platform/types.h"

namespace pcl {

enum class PclDriver { kodo5e, kodoxl };

inline constexpr uint32_t kPrivateSignature = 0x56495250;  // "PRIV"
inline constexpr WORD kPclDriverExtra = 5788;

// The DEVMODE flags the merge reads beyond those of platform/spooler_types.h.
inline constexpr DWORD kDmPaperLength = 0x4;
inline constexpr DWORD kDmPaperWidth = 0x8;
inline constexpr DWORD kDmDefaultSource = 0x200;
inline constexpr DWORD kDmColor = 0x800;
inline constexpr DWORD kDmDuplex = 0x1000;
inline constexpr DWORD kDmCollate = 0x8000;
inline constexpr DWORD kDmFormName = 0x10000;

// A custom paper entry of the private part (codes 261 to 310).
inline constexpr int kFirstCustomCode = 261;
inline constexpr int kLastCustomCode = 310;
inline constexpr std::size_t kCustomEntrySize = 56;
inline constexpr int32_t kCustomUnitMillimetres = 2;  // any other unit: inches

// The DEVMODE of both drivers: the public part and 5788 private bytes. Reserved fields belong to
// the user interface; their defaults are written all the same. Run-time fields are the drivers'.
struct PclDevmode {
  DEVMODEW pub;
  uint32_t privateSignature;
  int32_t coverPage;
  int32_t paperIndex;  // run time: position of dmPaperSize in PaperCodes
  int32_t sourceIndex;
  int16_t mediaType;
  BYTE pad238[2];
  int32_t coverSourceIndex;
  int32_t outputBin;
  BYTE reserved248[4];
  WCHAR settingSetName[16];
  int32_t economode;
  int32_t reserved288;
  int32_t noDeviceFonts;
  int32_t fontSubstitution;
  int32_t reserved300[9];
  BYTE reserved336[40];
  int32_t customPaper;
  int16_t outputPaperCode;
  BYTE pad382[2];
  int32_t outputPaperIndex;
  BYTE reserved388[4];
  int32_t customWidth;  // tenths of a millimetre
  int32_t customLength;
  int32_t reserved400;
  int32_t scalePercent;
  int32_t fitMode;
  int32_t banding;
  int32_t pagesPerSheet;
  int32_t pageOrder;
  int32_t unused424;
  int32_t reserved428;
  int32_t pageBorder;
  int32_t watermarkOn;
  BYTE reserved440[4];
  int32_t watermarkFirstPageOnly;
  int32_t watermarkBackground;  // 1: under the page's contents
  int32_t reserved452;
  WCHAR reservedText456[50];
  WCHAR watermarkText[50];
  int32_t watermarkDensity;
  WCHAR watermarkFace[52];
  int32_t watermarkPlacement[9];  // 764 to 796: size, style, (byte at 772), angle and placement
  BYTE reserved800[168];
  int32_t reserved968[4];
  int32_t bookletPrint;
  int32_t bookletOption;
  int16_t bookletPaperCode;
  BYTE pad994[2];
  int32_t staple;
  int32_t punch;
  int32_t reserved1004[6];
  BYTE reserved1028[12];
  int32_t jobOffset;
  int32_t crissCross;
  BYTE reserved1048[12];
  int32_t tray3Installed;
  BYTE reserved1064[4];
  int32_t tray4Installed;
  int32_t largeTrayInstalled;
  BYTE reserved1076[4];
  int32_t gutterUnit;
  float frontGutter;
  float backGutter;
  BYTE reserved1092[4];
  int32_t printerCollate;  // run time: the caller's dmCollate
  BYTE xlPageState[152];   // run time of kodoxl: its remembered page state
  BYTE reserved1252[44];
  BYTE customPaperEntries[2756];  // kCustomEntrySize each from code 261; the last one ends short
  int32_t densityAdjust;
  BYTE reserved4056[16];
  int32_t bindingEdge;
  int32_t reserved4076;
  int32_t punchPosition;
  int32_t staplePosition;
  int32_t reverseOrder;
  int32_t pjlJobOpen;  // run time
  int32_t duplexOn;    // run time of the merge
  int32_t stapleAvailable;
  int32_t punchAvailable;
  BYTE reserved4108[440];
  int32_t japaneseMapping;
  int32_t sendUserName;
  int32_t coverSimplex;
  int32_t reserved4560;
  WCHAR userName[64];
  WCHAR reservedText4692[32];
  int32_t reserved4756;
  int32_t securityPrint;
  int32_t firstPageOrientation;     // run time
  int32_t firstPageOrientationSet;  // run time
  int32_t engineIsV3;               // run time
  int32_t halftoneCell;
  int32_t paperChanged;  // run time
  int32_t standardPaperCount;
  WCHAR reservedText4788[64];
  WCHAR reservedText4916[30];
  int16_t duplexMode;
  BYTE pad4978[2];
  int32_t duplexFromPublic;
  WCHAR reservedText4984[256];
  BYTE reserved5496[256];
  int32_t slowSpeedSet;  // run time: the INI's "FSlowSpeed"
  int32_t slowSpeedOn;
  BYTE collateFromPublic;
  BYTE reserved5761[247];
};
static_assert(sizeof(PclDevmode) == 6008 && sizeof(DEVMODEW) + kPclDriverExtra == 6008);
static_assert(offsetof(PclDevmode, privateSignature) == 220 && offsetof(PclDevmode, mediaType) == 236);
static_assert(offsetof(PclDevmode, coverSourceIndex) == 240 && offsetof(PclDevmode, settingSetName) == 252);
static_assert(offsetof(PclDevmode, economode) == 284 && offsetof(PclDevmode, noDeviceFonts) == 292);
static_assert(offsetof(PclDevmode, customPaper) == 376 && offsetof(PclDevmode, outputPaperCode) == 380);
static_assert(offsetof(PclDevmode, customWidth) == 392 && offsetof(PclDevmode, scalePercent) == 404);
static_assert(offsetof(PclDevmode, banding) == 412 && offsetof(PclDevmode, pagesPerSheet) == 416);
static_assert(offsetof(PclDevmode, reserved428) == 428 && offsetof(PclDevmode, watermarkOn) == 436);
static_assert(offsetof(PclDevmode, watermarkFirstPageOnly) == 444 && offsetof(PclDevmode, reservedText456) == 456);
static_assert(offsetof(PclDevmode, watermarkText) == 556 && offsetof(PclDevmode, watermarkDensity) == 656);
static_assert(offsetof(PclDevmode, watermarkFace) == 660 && offsetof(PclDevmode, watermarkPlacement) == 764);
static_assert(offsetof(PclDevmode, reserved968) == 968 && offsetof(PclDevmode, bookletPrint) == 984);
static_assert(offsetof(PclDevmode, bookletPaperCode) == 992 && offsetof(PclDevmode, staple) == 996);
static_assert(offsetof(PclDevmode, reserved1004) == 1004 && offsetof(PclDevmode, jobOffset) == 1040);
static_assert(offsetof(PclDevmode, tray3Installed) == 1060 && offsetof(PclDevmode, tray4Installed) == 1068);
static_assert(offsetof(PclDevmode, largeTrayInstalled) == 1072 && offsetof(PclDevmode, gutterUnit) == 1080);
static_assert(offsetof(PclDevmode, backGutter) == 1088 && offsetof(PclDevmode, printerCollate) == 1096);
static_assert(offsetof(PclDevmode, xlPageState) == 1100 && offsetof(PclDevmode, customPaperEntries) == 1296);
static_assert(offsetof(PclDevmode, densityAdjust) == 4052 && offsetof(PclDevmode, bindingEdge) == 4072);
static_assert(offsetof(PclDevmode, punchPosition) == 4080 && offsetof(PclDevmode, reverseOrder) == 4088);
static_assert(offsetof(PclDevmode, duplexOn) == 4096 && offsetof(PclDevmode, punchAvailable) == 4104);
static_assert(offsetof(PclDevmode, japaneseMapping) == 4548 && offsetof(PclDevmode, userName) == 4564);
static_assert(offsetof(PclDevmode, reservedText4692) == 4692 && offsetof(PclDevmode, securityPrint) == 4760);
static_assert(offsetof(PclDevmode, firstPageOrientation) == 4764 && offsetof(PclDevmode, engineIsV3) == 4772);
static_assert(offsetof(PclDevmode, paperChanged) == 4780 && offsetof(PclDevmode, reservedText4788) == 4788);
static_assert(offsetof(PclDevmode, reservedText4916) == 4916 && offsetof(PclDevmode, duplexMode) == 4976);
static_assert(offsetof(PclDevmode, duplexFromPublic) == 4980 && offsetof(PclDevmode, reservedText4984) == 4984);
static_assert(offsetof(PclDevmode, reserved5496) == 5496 && offsetof(PclDevmode, slowSpeedSet) == 5752);
static_assert(offsetof(PclDevmode, slowSpeedOn) == 5756 && offsetof(PclDevmode, collateFromPublic) == 5760);
// The last custom entry's width, length and unit end where densityAdjust begins.
static_assert(kCustomEntrySize * (kLastCustomCode - kFirstCustomCode) + 12 == sizeof(PclDevmode::customPaperEntries));

// The queue's "PrinterData" value as the drivers read it: int32 fields, 1 meaning installed. A
// value shorter than this counts as missing.
struct PclPrinterData {
  BYTE reserved0[316];
  int32_t duplexUnit;
  BYTE reserved320[680];
  int32_t finisher;
  int32_t punchUnit;
  BYTE reserved1008[56];
  int32_t source4;
  int32_t source3;
  int32_t source5;
  int32_t source6;
};
static_assert(sizeof(PclPrinterData) == 1080 && offsetof(PclPrinterData, duplexUnit) == 316);
static_assert(offsetof(PclPrinterData, finisher) == 1000 && offsetof(PclPrinterData, punchUnit) == 1004);
static_assert(offsetof(PclPrinterData, source4) == 1064 && offsetof(PclPrinterData, source6) == 1076);

// The paper codes both drivers know, in the order of their geometry records.
inline constexpr int kPaperCodeCount = 22;
inline constexpr int16_t PaperCodes[kPaperCodeCount] = {1, 6,  5,  4,  8,  9,  11,  70,  12, 13, 60,
                                                        7, 43, 69, 27, 20, 37, 259, 260, 74, 71, 14};

// The position of a code in PaperCodes, or -1.
int PaperCodeIndex(int code);

// A paper geometry record: millimetres, then dots at 600 dpi.
struct PaperRecord {
  int32_t widthMm, heightMm;
  int32_t printableWidth, printableHeight;
  int32_t physicalWidth, physicalHeight;
  int32_t marginX, marginY;
};
static_assert(sizeof(PaperRecord) == 32);

// Records 0 to 21 portrait in PaperCodes order, 22 and 23 the custom portrait records, 24 to 47 the
// same in landscape. The custom records are zero here; a device context keeps its own copy.
inline constexpr int kPaperRecordCount = 48;
inline constexpr int kLandscapeRecords = 24;
struct PaperGeometry {
  PaperRecord records[kPaperRecordCount];
};
const PaperGeometry& PaperGeometryOf(PclDriver driver);

// The driver's INI file in the driver folder; empty when the folder cannot be had.
std::u16string DriverIniPath(PclDriver driver);

// Whether the driver's INI file asks for the N-up count in the job header: key "Nup" of section
// "PJL" is 1 (default 0).
bool DriverAnnouncesNup(PclDriver driver);

// The defaults of the DEVMODE; western (ANSI code page 1252) chooses Letter, else A4.
void DefaultPclDevmode(PclDevmode& devmode, bool western);

// Merges a caller's DEVMODE (its dmSize + dmDriverExtra bytes) into result. False when there is no
// caller DEVMODE or it contributes nothing.
bool MergePclDevmode(PclDevmode& result, const DEVMODEW* caller, bool western);

// The settings of a job apart from what lies outside: the defaults, the caller's DEVMODE merged,
// the queue's "PrinterData" (null or shorter than PclPrinterData: missing) and the INI's
// "FSlowSpeed" applied.
void ComposePclSettings(PclDriver driver, PclDevmode& devmode, const DEVMODEW* caller, bool western, BOOL engineIsV3,
                        const BYTE* printerData, std::size_t printerDataSize, int slowSpeed);

// Reads a job's settings: the engine's code page, the queue's "PrinterData" (with its
// "PrinterDataSize") and the driver's INI in the driver folder. The job's resolution is
// devmode.pub.dmPrintQuality afterwards.
bool ReadPclSettings(PclDriver driver, HANDLE printer, const DEVMODEW* caller, BOOL engineIsV3, PclDevmode& devmode);

}  // namespace pcl
