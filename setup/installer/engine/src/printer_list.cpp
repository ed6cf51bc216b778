/*
 * Finds the printers that were added between two snapshots of the local spooler. Enumerate fills a
 * snapshot, DiffNew compares the after snapshot with the before one by name, and CopyTo hands out
 * the result. The results are pointers into the after snapshot's buffer, so they are valid only
 * until that buffer is replaced or cleared.
 */
#include "rollout/printer_list.h"

#include "platform/error.h"
#include "platform/text.h"

namespace rollout {

// The first call asks for the size, the second for the records. The snapshot is changed only on
// success, so a failure keeps its earlier contents.
bool PrinterList::Enumerate(Snapshot& snapshot) {
  DWORD needed = 0;
  DWORD returned = 0;
  if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned)) {
    // Only a spooler without printers has nothing to pack.
    if (needed != 0) return false;
    snapshot.buffer.clear();
    snapshot.count = 0;
    snapshot.taken = true;
    return true;
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned)) return false;
  // The records point to strings inside the same buffer. Moving the vector keeps its memory in
  // place, where a copy would leave those pointers aimed at the old one.
  snapshot.buffer = std::move(buffer);
  snapshot.count = returned;
  snapshot.taken = true;
  return true;
}

void PrinterList::DiffNew() {
  // Without a before snapshot there is nothing to compare with, and no printer is reported as new.
  if (before.taken) {
    auto* records = reinterpret_cast<PRINTER_INFO_2W*>(after.buffer.data());
    const PRINTER_INFO_2W* known = before.Records();
    for (DWORD index = 0; index < after.count; ++index) {
      const std::u16string_view name = records[index].pPrinterName ? records[index].pPrinterName : u"";
      bool found = false;
      for (DWORD old = 0; old < before.count && !found; ++old)
        found = known[old].pPrinterName && platform::CompareNoCase(name, known[old].pPrinterName) == 0;
      if (!found) newPrinters.push_back(&records[index]);
    }
  }
  // The before snapshot stays taken: a second pass finds every printer new, as against no printers.
  before.buffer = {};
  before.count = 0;
}

std::size_t PrinterList::CopyTo(std::vector<PRINTER_INFO_2W*>& target) const {
  target = newPrinters;
  return target.size();
}

// Drops the pointers together with the buffer they point into.
void PrinterList::Clear() {
  newPrinters.clear();
  before = {};
  after = {};
}

}  // namespace rollout
