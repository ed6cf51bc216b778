#pragma once

// The queue's printer data values as the interface DLL reads and writes them: "PrinterData" with
// its size value (the record written with its password zero-filled, read with the current device
// user filled in from the authentication library), the default record of the build, and
// "PrinterGUID".
#include <optional>
#include <string>

#include "driverrecord/records.h"
#include "driverrecord/stored_records.h"

namespace qx71xpui {

// Both values of the pair (REG_DWORD size, REG_BINARY data); TRUE only when both were written.
bool SavePrinterDataValue(HANDLE printer, const void* data, DWORD size, driverrecord::PairKind kind);

// The stored record with the queue's device user and password from the authentication library
// (cleared when it has none); false without a usable stored record.
bool ReadPrinterData(const std::u16string& printerName, HANDLE printer, driverrecord::PrinterData& record);
bool ReadPrinterData(const std::u16string& printerName, HANDLE printer, driverrecord::fax::PrinterData& record);

// The build's default record.
void DefaultPrinterData(driverrecord::PrinterData& record);
void DefaultPrinterData(driverrecord::fax::PrinterData& record);

// The stored record, else the default one.
template <class Record>
void StoredOrDefault(const std::u16string& printerName, HANDLE printer, Record& record) {
  if (printer == nullptr || !ReadPrinterData(printerName, printer, record)) DefaultPrinterData(record);
}

// Saves the record as "PrinterData", its password zero-filled.
template <class Record>
bool SavePrinterRecord(HANDLE printer, const Record& record);

// "PrinterGUID" of the queue, when it is a GUID in braces.
std::optional<std::u16string> GetPrinterGuid(const std::u16string& printerName);
// Writes "PrinterGUID" (REG_SZ of `guid`'s characters, no terminating zero) under the DLL's lock;
// the spooler's result code.
DWORD SetPrinterGuid(const std::u16string& printerName, const std::u16string& guid);
// Whether `text` is a GUID in braces: "{" 8-4-4-4-12 hexadecimal digits "}".
bool IsBraceGuid(std::u16string_view text);

// Whether the device is reached with SSL: FALSE only when the queue opens and "DefaultSSL" is a
// 4-byte REG_DWORD of 0.
bool IsDefaultSsl(const std::u16string& printerName);

// The printer's information level 2 names.
struct QueueNames {
  std::u16string printer, driver, port, server;
};
std::optional<QueueNames> ReadQueueNames(HANDLE printer);

}  // namespace qx71xpui
