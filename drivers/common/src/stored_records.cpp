// Checked readers of printer data pairs, stored records and DEVMODEs from outside the process.
#include "driverrecord/stored_records.h"

#include <algorithm>
#include <cstring>

#include "platform/registry.h"
#include "platform/spooler.h"

namespace driverrecord {
namespace {

// Indexed by PairKind, so the rows must keep the order of the enum's values.
constexpr PairNames kPairNames[kPairKinds] = {
    {u"TTFontSubTableSize", u"TTFontSubTable"}, {u"TrayFormSize", u"TrayFormTable"},
    {u"PrinterDataSize", u"PrinterData"},       {u"PrinterDBSize", u"PrinterDB"},
    {u"PrinterDbgDataSize", u"PrinterDbgData"}, {u"CustomPaperDataSize", u"CustomPaperData"},
    {u"DitherBaseSize", u"DitherBase"},         {u"DitherContrastSize", u"DitherContrast"},
    {u"CountryCodeSize", u"CountryCode"},       {u"UserInfoDataSize", u"UserInfoData"},
};

// Copies the value because the bytes may not be aligned for T. Does no bounds check: the caller
// must know that offset + sizeof(T) lies within the bytes.
template <class T>
T ReadAt(std::span<const BYTE> bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A text of `chars` characters is usable when it is terminated within its first limit + 1.
void TerminateText(WCHAR* text, std::size_t chars, std::size_t limit) {
  // With a limit of 30 the terminator must be among the first 31 characters. If it is not, the
  // whole array is cleared, including what lies after the window.
  const std::size_t window = std::min(chars, limit + 1);
  if (std::find(text, text + window, u'\0') == text + window) std::fill(text, text + chars, u'\0');
}

template <class Info>
void TerminateUserTexts(Info& info) {
  TerminateText(info.User.DisplayName, kDisplayNameChars, kDisplayNameLimit);
  TerminateText(info.User.UserName, kUserNameChars, kUserNameLimit);
  TerminateText(info.User.UserGroup, kUserGroupChars, kUserGroupLimit);
  TerminateText(info.Password, std::size(info.Password), kPasswordLimit);
}

bool IsCustomCount(INT count) { return count >= 0 && count <= kCustomPaperSlots; }

// The counted entries' ids lie from 257 to 306.
bool CustomIdsValid(const CustomPaperEntry* entries, INT count) {
  // The count must have passed IsCustomCount, or the range would run off the array.
  return std::all_of(entries, entries + count, [](const CustomPaperEntry& e) {
    return e.Id >= kFirstCustomPaperId && e.Id <= kLastCustomPaperId;
  });
}

void TerminateCustomNames(CustomPaperEntry* entries, INT count) {
  for (INT i = 0; i < count; ++i) TerminateText(entries[i].Name, std::size(entries[i].Name), kCustomPaperNameLimit);
}

// The stored record: shorter is missing, longer is cut.
template <class Record>
bool CopyRecord(std::span<const BYTE> bytes, Record& record) {
  if (bytes.size() < sizeof record) return false;
  std::memcpy(&record, bytes.data(), sizeof record);
  return true;
}

template <class Devmode>
bool ParseAnyDevmode(std::span<const BYTE> bytes, Devmode& devmode, Build build) {
  // Runs before the copy, so a refused block leaves the caller's devmode as it was.
  if (!CheckDevmodeStructure(bytes, build)) return false;
  std::memcpy(&devmode, bytes.data(), sizeof devmode);
  TerminateTexts(devmode.Private.AuthUserInfo);
  return true;
}

}  // namespace

PairNames NamesOfPair(PairKind kind) { return kPairNames[static_cast<int>(kind)]; }

std::optional<std::vector<BYTE>> ReadPrinterDataPair(HANDLE printer, PairKind kind) {
  const PairNames names = NamesOfPair(kind);
  DWORD type = 0, needed = 0, declared = 0;
  // The size value has to be a whole, nonzero DWORD before the data is asked for.
  if (GetPrinterDataW(printer, names.Size, &type, reinterpret_cast<LPBYTE>(&declared), sizeof declared, &needed) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof declared || declared == 0)
    return std::nullopt;
  // The data value's own size bounds what is read, whatever the size value claims.
  if (GetPrinterDataW(printer, names.Data, &type, nullptr, 0, &needed) != ERROR_MORE_DATA || needed == 0 ||
      needed > kMaxPairBytes)
    return std::nullopt;
  // At most kMaxPairBytes, since larger sizes were turned away above.
  std::vector<BYTE> data(needed);
  DWORD stored = 0;
  // The value may change between the two calls; if it has grown beyond the buffer, the call fails
  // and the pair counts as missing.
  if (GetPrinterDataW(printer, names.Data, &type, data.data(), needed, &stored) != ERROR_SUCCESS) return std::nullopt;
  // The smallest of the three sizes wins: 80 stored bytes with a size value of 100 give 80, with a
  // size value of 40 they give 40.
  data.resize(std::min<std::size_t>({stored, needed, declared}));
  return data;
}

bool ReadStoredPrinterData(HANDLE printer, PrinterData& record) {
  const auto stored = ReadPrinterDataPair(printer, PairKind::PrinterData);
  return stored && ParsePrinterData(*stored, record);
}

bool ReadStoredPrinterData(HANDLE printer, fax::PrinterData& record) {
  const auto stored = ReadPrinterDataPair(printer, PairKind::PrinterData);
  return stored && ParsePrinterData(*stored, record);
}

bool ParsePrinterData(std::span<const BYTE> bytes, PrinterData& record) {
  // Read into a local and assigned at the end, so a refused record does not disturb the caller's.
  PrinterData read;
  if (!CopyRecord(bytes, read)) return false;
  const INT count = read.PaperSettings.CustomPaperCount;
  // The count is tested before the ids, because CustomIdsValid walks that many entries.
  // CustomPaperTotal has to be in range but need not equal the count.
  if (!IsCustomCount(count) || !IsCustomCount(read.CustomPaperTotal) || !CustomIdsValid(read.CustomPapers, count))
    return false;
  TerminateTexts(read.AuthUserInfo);
  TerminateCustomNames(read.CustomPapers, count);
  record = read;
  return true;
}

bool ParsePrinterData(std::span<const BYTE> bytes, fax::PrinterData& record) {
  fax::PrinterData read;
  if (!CopyRecord(bytes, read) || read.PaperSettings.CustomPaperCount != 0) return false;
  TerminateTexts(read.AuthUserInfo);
  record = read;
  return true;
}

// Goes from the outside in: first the public part must fit, then its sizes must match the build
// and the bytes given, and only then are private fields read. The offsets of the printer's
// DriverDevmode are used for both builds.
bool CheckDevmodeStructure(std::span<const BYTE> bytes, Build build) {
  if (bytes.size() < sizeof(DEVMODEW)) return false;
  const auto dm = ReadAt<DEVMODEW>(bytes, 0);
  const INT privateSize = build == Build::Printer ? kPrivateSize : kFaxPrivateSize;
  if (dm.dmSize != sizeof(DEVMODEW) || dm.dmSpecVersion != kSpecVersion ||
      (dm.dmDriverVersion != kInterfaceDriverVersion && dm.dmDriverVersion != kRendererDriverVersion) ||
      dm.dmDriverExtra != privateSize || bytes.size() < std::size_t{dm.dmSize} + dm.dmDriverExtra)
    return false;
  if (ReadAt<INT>(bytes, offsetof(DriverDevmode, Private.Header.PrivateSize)) != privateSize) return false;
  const INT paperCount = ReadAt<INT>(bytes, offsetof(DriverDevmode, Private.PaperSettings.CustomPaperCount));
  if (build == Build::Fax) return paperCount == 0;
  const INT count = ReadAt<INT>(bytes, offsetof(DriverDevmode, Private.CustomPaperCount));
  // The two copies of the count must agree, and the range test keeps the loop below within the
  // slots.
  if (!IsCustomCount(count) || count != paperCount) return false;
  for (INT i = 0; i < count; ++i) {
    // Reads the first four bytes of each entry, so the id must remain the first member of
    // CustomPaperEntry.
    const INT id = ReadAt<INT>(bytes, offsetof(DriverDevmode, Private.CustomPapers) + i * sizeof(CustomPaperEntry));
    if (id < kFirstCustomPaperId || id > kLastCustomPaperId) return false;
  }
  return true;
}

bool ParseDevmode(std::span<const BYTE> bytes, DriverDevmode& devmode) {
  if (!ParseAnyDevmode(bytes, devmode, Build::Printer)) return false;
  // The structural check has already held this count to 0 to 50.
  TerminateCustomNames(devmode.Private.CustomPapers, devmode.Private.CustomPaperCount);
  return true;
}

bool ParseDevmode(std::span<const BYTE> bytes, fax::DriverDevmode& devmode) {
  return ParseAnyDevmode(bytes, devmode, Build::Fax);
}

void TerminateTexts(AuthUserInfo& info) { TerminateUserTexts(info); }
void TerminateTexts(fax::AuthUserInfo& info) { TerminateUserTexts(info); }

std::optional<int> ParseDitherContrast(std::span<const BYTE> bytes) {
  if (bytes.empty()) return std::nullopt;
  // 0x05 gives 5 and 0x85 gives -5; 0x80 gives 0. Later bytes are ignored.
  const int amount = bytes[0] & 0x7F;
  return (bytes[0] & 0x80) != 0 ? -amount : amount;
}

std::optional<INT> ParseCountryCode(std::span<const BYTE> bytes) {
  if (bytes.size() != sizeof(INT)) return std::nullopt;
  return ReadAt<INT>(bytes, 0);
}

std::optional<std::vector<std::u16string>> ParsePrinterDb(std::span<const BYTE> bytes) {
  if (bytes.empty() || bytes.size() % kPrinterDbRecordBytes != 0 ||
      bytes.size() / kPrinterDbRecordBytes > kMaxPrinterDbRecords)
    return std::nullopt;
  std::vector<std::u16string> names;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPrinterDbRecordBytes) {
    WCHAR name[kPrinterDbNameChars];
    std::memcpy(name, bytes.data() + offset, sizeof name);
    const WCHAR* end = std::find(name, name + kPrinterDbNameChars, u'\0');
    // An unterminated name still adds an empty entry, so each name's index matches its record's.
    names.emplace_back(end == name + kPrinterDbNameChars ? end : name, end);  // unterminated: empty
  }
  return names;
}

// An empty list gives an empty value, which ParsePrinterDb refuses.
std::vector<BYTE> BuildPrinterDb(const std::vector<std::u16string>& names) {
  const std::size_t count = std::min(names.size(), kMaxPrinterDbRecords);
  // The zero fill provides the terminators and the eight numbers: a name takes at most 126 of its
  // 128 bytes, and the 32 after them stay 0.
  std::vector<BYTE> bytes(count * kPrinterDbRecordBytes, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t chars = std::min(names[i].size(), kPrinterDbNameChars - 1);
    std::memcpy(bytes.data() + i * kPrinterDbRecordBytes, names[i].data(), chars * sizeof(WCHAR));
  }
  return bytes;
}

}  // namespace driverrecord
