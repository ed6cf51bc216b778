/*
 * Reads and writes a queue's values in the spooler: the settings record, the GUID, the SSL switch
 * and the level 2 names. Reading a record takes two steps, the stored bytes first and then the
 * user and password from the authentication library, and saving one clears the password in a copy.
 * The functions keep no state of their own; some work on a handle the caller opened, while those
 * that take only a printer name open and close the queue themselves.
 */
#include "queue_data.h"

#include <cstring>
#include <vector>

#include "build_column.h"
#include "driverrecord/settings.h"
#include "driverrecord/ugate_binding.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

// Clears the user and password before asking the library, so whatever the stored record held there
// is gone even when no user is found.
template <class Info>
void FillUser(const std::u16string& printerName, Info& info) {
  std::memset(&info.User, 0, sizeof info.User);
  std::memset(info.Password, 0, sizeof info.Password);
  driverrecord::AuthUserInfo fetched{};
  if (driverrecord::GetAuthUserInfo(printerName, fetched)) {
    info.User = fetched.User;
    std::memcpy(info.Password, fetched.Password, sizeof info.Password);
  }
}

}  // namespace

// Writes the size first and the data only if that worked. A failure of the second write leaves the
// new size beside the old data, so callers must heed the answer.
bool SavePrinterDataValue(HANDLE printer, const void* data, DWORD size, driverrecord::PairKind kind) {
  const auto names = driverrecord::NamesOfPair(kind);
  return SetPrinterDataW(printer, names.Size, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size) == 0 &&
         SetPrinterDataW(printer, names.Data, REG_BINARY, static_cast<const BYTE*>(data), size) == 0;
}

// The user is filled in only after a successful read; on false the caller should not use the
// record, and StoredOrDefault replaces it with the default.
bool ReadPrinterData(const std::u16string& printerName, HANDLE printer, driverrecord::PrinterData& record) {
  if (!driverrecord::ReadStoredPrinterData(printer, record)) return false;
  FillUser(printerName, record.AuthUserInfo);
  return true;
}

bool ReadPrinterData(const std::u16string& printerName, HANDLE printer, driverrecord::fax::PrinterData& record) {
  if (!driverrecord::ReadStoredPrinterData(printer, record)) return false;
  FillUser(printerName, record.AuthUserInfo);
  return true;
}

// The printer record takes its defaults from the driver's ini file as well as the measuring
// system; the fax overload needs the measuring system alone.
void DefaultPrinterData(driverrecord::PrinterData& record) {
  driverrecord::InitDefaultPrinterData(record, DriverIni(), driverrecord::IsUsMeasure());
}

void DefaultPrinterData(driverrecord::fax::PrinterData& record) {
  driverrecord::InitDefaultPrinterData(record, driverrecord::IsUsMeasure());
}

template <class Record>
bool SavePrinterRecord(HANDLE printer, const Record& record) {
  // The password is cleared in a copy, so the caller's record still has it after saving.
  Record copy = record;
  driverrecord::ScrubPassword(copy);
  return SavePrinterDataValue(printer, &copy, sizeof copy, driverrecord::PairKind::PrinterData);
}
// The template's body is in this source file, so other files can link only against the record
// types instantiated here; a new record type needs its own line.
template bool SavePrinterRecord(HANDLE, const driverrecord::PrinterData&);
template bool SavePrinterRecord(HANDLE, const driverrecord::fax::PrinterData&);

bool IsBraceGuid(std::u16string_view text) {
  // 38 is 32 digits, 4 hyphens and 2 braces.
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const char16_t c = text[i];
    // Hyphen positions count the opening brace: 1 + 8 digits gives 9, and each group of four then
    // moves on by 5 to 14, 19 and 24.
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
      return false;
    }
  }
  return true;
}

// Opens the queue with use access only. A queue that does not open, a missing value, another type
// and malformed text all give the same empty answer, so a returned GUID can be joined into a key
// path.
std::optional<std::u16string> GetPrinterGuid(const std::u16string& printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  std::u16string name = printerName;
  if (!OpenPrinterW(name.data(), &printer, &use)) return std::nullopt;
  WCHAR text[260]{};
  DWORD type = 0, needed = 0;
  // Two bytes of the zeroed buffer are held back, so the text ends in a zero even though
  // SetPrinterGuid stores it without one.
  const DWORD status = GetPrinterDataW(printer, driverrecord::kPrinterGuidValue, &type, reinterpret_cast<LPBYTE>(text),
                                       sizeof text - 2, &needed);
  ClosePrinter(printer);
  if (status != 0 || type != REG_SZ) return std::nullopt;
  std::u16string guid(text);
  if (!IsBraceGuid(guid)) return std::nullopt;
  return guid;
}

DWORD SetPrinterGuid(const std::u16string& printerName, const std::u16string& guid) {
  LockGuard guard(GlobalLock());
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  std::u16string name = printerName;
  if (!OpenPrinterW(name.data(), &printer, &all)) return GetLastError();
  const DWORD status =
      SetPrinterDataW(printer, driverrecord::kPrinterGuidValue, REG_SZ, reinterpret_cast<const BYTE*>(guid.data()),
                      static_cast<DWORD>(guid.size() * sizeof(char16_t)));
  ClosePrinter(printer);
  return status;
}

// Each failure falls on the side of SSL: an unopened queue, a missing value, a wrong type or size
// and any value but 0 all give true.
bool IsDefaultSsl(const std::u16string& printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(printerName.c_str(), &printer, &use)) return true;
  DWORD type = 0, value = 1, size = 0;
  const DWORD status = GetPrinterDataW(printer, driverrecord::kDefaultSslValue, &type, reinterpret_cast<LPBYTE>(&value),
                                       sizeof value, &size);
  ClosePrinter(printer);
  return !(status == 0 && type == REG_DWORD && size == sizeof value && value == 0);
}

std::optional<QueueNames> ReadQueueNames(HANDLE printer) {
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail; it only reports the size needed. A
  // size still at 0 means the handle gave no answer.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return std::nullopt;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  auto text = [](LPCWSTR s) { return s != nullptr ? std::u16string(s) : std::u16string(); };
  // The names are copied into strings because the structure's pointers lead into `buffer`, which
  // ends with this function; a null pointer, such as the server of a local queue, becomes an empty
  // string.
  return QueueNames{text(info->pPrinterName), text(info->pDriverName), text(info->pPortName), text(info->pServerName)};
}

}  // namespace qx71xpui
