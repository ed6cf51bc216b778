#pragma once

// Checked readers of every record that comes from outside the process: printer data values, a
// stored or job DEVMODE, a file. A reader never reads beyond the bytes it was given, allocates at
// most a bounded amount, and refuses (answers nothing) rather than guess:
// - `PrinterData` shorter than the record is missing, longer is cut; custom counts outside 0 to 50
//   (fax: not 0) or counted custom ids outside 257 to 306 refuse the record;
// - a text not terminated within its limit (names 64, group 30, password 32, custom names 31) is
//   emptied, as the DEVMODE repairs do;
// - a DEVMODE must pass CheckDevmodeStructure;
// - `DitherDefinition` only with N 1 to 256, W at least 1 and N a multiple of W;
// - "PrinterDB" only as whole 160-byte records, at most 64;
// - "DitherContrast" is its first byte in sign and magnitude; "CountryCode" exactly 4 bytes.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driverrecord/records.h"

namespace driverrecord {

// Printer data values of a queue.
inline constexpr const char16_t* kPrinterGuidValue = u"PrinterGUID";
inline constexpr const char16_t* kSettingsValue = u"Settings";
inline constexpr const char16_t* kPrinterNameValue = u"PrinterName_DrvPrinterEvent";
inline constexpr const char16_t* kProfileIndexValue = u"ProfileIndex";
inline constexpr const char16_t* kDefaultSslValue = u"DefaultSSL";
inline constexpr const char16_t* kRegistUserInfoValue = u"RegistUserInfo";

// Size-and-data pairs of printer data values, by kind.
enum class PairKind : int {
  TTFontSubTable = 0,
  TrayFormTable = 1,
  PrinterData = 2,
  PrinterDB = 3,
  PrinterDbgData = 4,
  CustomPaperData = 5,
  DitherBase = 6,
  DitherContrast = 7,
  CountryCode = 8,
  UserInfoData = 9,
};
inline constexpr int kPairKinds = 10;

struct PairNames {
  const char16_t* Size;  // REG_DWORD byte count
  const char16_t* Data;  // REG_BINARY
};
PairNames NamesOfPair(PairKind kind);

// No pair is larger than this; a larger stored value counts as missing.
inline constexpr std::size_t kMaxPairBytes = 1 << 20;

// A pair as stored: nothing when the size value is missing, not a 4-byte DWORD or 0, or the data
// value is missing or empty; else the data value's bytes, cut to the size value when that is
// smaller. A size value larger than the data claims nothing beyond the bytes stored.
std::optional<std::vector<BYTE>> ReadPrinterDataPair(HANDLE printer, PairKind kind);

// "PrinterData" of a queue, read through ReadPrinterDataPair and ParsePrinterData.
bool ReadStoredPrinterData(HANDLE printer, PrinterData& record);
bool ReadStoredPrinterData(HANDLE printer, fax::PrinterData& record);

bool ParsePrinterData(std::span<const BYTE> bytes, PrinterData& record);
bool ParsePrinterData(std::span<const BYTE> bytes, fax::PrinterData& record);

// The structural check of a driver DEVMODE, before any field is read: the bytes hold dmSize +
// dmDriverExtra, dmSize is 220, dmSpecVersion 0x401, dmDriverVersion 0x400 or 0x500, dmDriverExtra
// and the private size word those of the build; printer: the custom count 0 to 50, equal to
// PaperSettings.CustomPaperCount, each counted id 257 to 306; fax: PaperSettings.CustomPaperCount 0.
enum class Build { Printer, Fax };
bool CheckDevmodeStructure(std::span<const BYTE> bytes, Build build);

// A DEVMODE from outside: the structural check, then a copy with its texts checked.
bool ParseDevmode(std::span<const BYTE> bytes, DriverDevmode& devmode);
bool ParseDevmode(std::span<const BYTE> bytes, fax::DriverDevmode& devmode);

// Empties each text of the block that is not terminated within its limit.
void TerminateTexts(AuthUserInfo& info);
void TerminateTexts(fax::AuthUserInfo& info);

// The halftone screen record.
struct DitherDefinition {
  SHORT CellCount;  // N, 1 to 256
  BYTE ToneCurve[256];
  SHORT MatrixWidth;  // W; the matrix has N / W rows
  BYTE CellRanks[256];
  BYTE Reserved[2];
};
static_assert(sizeof(DitherDefinition) == 518 && offsetof(DitherDefinition, MatrixWidth) == 258);
static_assert(offsetof(DitherDefinition, CellRanks) == 260);

const DitherDefinition& BuiltInDitherDefinition();
bool IsUsableDither(const DitherDefinition& dither);
// "DitherBase" bytes: the record when it is whole and usable, else nothing.
std::optional<DitherDefinition> ParseDitherBase(std::span<const BYTE> bytes);
// The screen to use: the stored one when usable, else the built-in one.
DitherDefinition DitherOrBuiltIn(const std::optional<std::vector<BYTE>>& stored);

// "DitherContrast": -127 to 127 from the first byte (bit 7 the sign, bits 0 to 6 the amount).
std::optional<int> ParseDitherContrast(std::span<const BYTE> bytes);
// "CountryCode": exactly one int32.
std::optional<INT> ParseCountryCode(std::span<const BYTE> bytes);

// "PrinterDB": one 160-byte record a paper, the name in its first 64 characters (at most 63,
// terminated there), eight int32 written 0 and never read.
inline constexpr std::size_t kPrinterDbRecordBytes = 160;
inline constexpr std::size_t kPrinterDbNameChars = 64;
inline constexpr std::size_t kMaxPrinterDbRecords = 64;
// The names, each up to its terminator (a name unterminated within 64 characters reads as empty);
// nothing when the bytes are empty, not whole records or more than 64.
std::optional<std::vector<std::u16string>> ParsePrinterDb(std::span<const BYTE> bytes);
// The value for the names (at most 64 of them, each cut to 63 characters).
std::vector<BYTE> BuildPrinterDb(const std::vector<std::u16string>& names);

}  // namespace driverrecord
