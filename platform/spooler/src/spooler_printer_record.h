#pragma once

// A printer's stored fields (the level 2 information) and where they live in the store. Private
// to the spooler.
#include <optional>
#include <string>

#include "platform/spooler_types.h"
#include "spooler_store.h"

namespace platform::spooler {

inline constexpr std::size_t kMaxPrinterName = 220;
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";

struct PrinterRecord {
  std::u16string name, share, port, driver, comment, location, datatype, printProcessor, parameters, sepFile;
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
  DWORD status = 0;
  DWORD priority = 1;
  DWORD defaultPriority = 0;
  DWORD startTime = 0;
  DWORD untilTime = 0;
  std::string devmode;  // the whole DEVMODE (public and private part), or empty
};

// A printer name the spooler takes: 1 to 220 characters, no "\", "," or control character.
bool IsValidPrinterName(std::u16string_view name);

const Key* FindPrinter(const Key& print, std::u16string_view name);
Key* FindPrinter(Key& print, std::u16string_view name);
PrinterRecord ReadPrinter(const Key& printer);
void WritePrinter(Key& printer, const PrinterRecord& record);

// The record from a caller's PRINTER_INFO_2W (a null pDevMode leaves `record.devmode`).
// ERROR_INVALID_PARAMETER for a DEVMODE whose sizes are not sound.
DWORD FromInfo2(const PRINTER_INFO_2W& info, PrinterRecord& record);
// The whole DEVMODE a caller passed; false when its sizes are not sound.
bool CopyDevmode(const DEVMODEW* devmode, std::string& bytes);

// Printer names in the store's order.
std::vector<const Key*> Printers(const Key& print);

}  // namespace platform::spooler
