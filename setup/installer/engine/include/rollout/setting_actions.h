#pragma once

// The setting action lines of setting.ini's module lines: their fields, the registry roots they
// name, the value types their flags give (the INF registry-entry rules) and the data converted to
// a value's bytes; and the unique printer name a rename takes.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"

namespace rollout {

// The fields of one action line cut at commas: runs of commas count as one and commas at either
// end are dropped, so no field is empty unless it held blanks alone. Each field is trimmed of
// white space and of its leading quotes and trailing run of quotes.
void SplitActionFields(std::u16string_view line, std::vector<std::u16string>& fields);

struct RegistryRootName {
  std::u16string_view name;
  HKEY root;
};

// The fourteen root names, short forms first.
const std::array<RegistryRootName, 14>& RegistryRootNames();
// The root of the first row with the name, compared without regard to case; nullptr for none.
HKEY FindRegistryRoot(std::u16string_view name);

// An action's flags field: hexadecimal after "0x", else decimal; 0 without a number.
DWORD ReadActionFlags(std::u16string_view field);

// A value's type and bytes.
struct ActionData {
  DWORD type = REG_SZ;
  std::vector<BYTE> bytes;
};

// The text as UTF-16 with its NUL; `multi` adds the empty string that ends a REG_MULTI_SZ list.
std::vector<BYTE> CopyStringActionData(std::u16string_view text, bool multi);
// Numbers cut at commas, blanks, CR, LF, tabs and backslashes, each stored as its low byte;
// nothing when a piece is no number.
std::optional<std::vector<BYTE>> ParseBinaryActionData(std::u16string_view text);
// One number as four bytes, least significant first; nothing when it is no number.
std::optional<std::vector<BYTE>> ParseDwordActionData(std::u16string_view text);

// The type the flags give (masked with 0xFFFF0001) and the data converted for it; nothing when
// the data does not convert.
std::optional<ActionData> ConvertActionData(DWORD flags, std::u16string_view data);

// Sets `information.pPrinterName` (kept in `nameHolder`) to the first of `newName`, newName(1) ...
// newName(255) that no local printer carries, names compared without regard to case as the
// spooler compares them. Nothing changes when the printer already has the name, when the
// printers cannot be listed or when every name is taken. Whether the name changed.
bool MakeUniquePrinterName(PRINTER_INFO_2W& information, const std::u16string& newName, std::u16string& nameHolder);

}  // namespace rollout
