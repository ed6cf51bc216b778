#pragma once

// Snapshots of the local print queues before and after an installation, and the queues of the
// second one whose names were not in the first: the queues the installation added.
#include <vector>

#include "platform/spooler.h"
#include "platform/types.h"

namespace rollout {

class PrinterList {
 public:
  // One snapshot: level-2 records as the spooler packs them (one block) and their number. `taken`
  // tells an empty snapshot (no printers) from one that was never taken or failed.
  struct Snapshot {
    std::vector<BYTE> buffer;
    DWORD count = 0;
    bool taken = false;

    const PRINTER_INFO_2W* Records() const { return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data()); }
  };

  PrinterList() = default;
  ~PrinterList() { Clear(); }
  PrinterList(const PrinterList&) = delete;
  PrinterList& operator=(const PrinterList&) = delete;

  // Fills `snapshot` with the local printers; false when the spooler does not answer, leaving it
  // as it was. A spooler without printers gives a snapshot of none.
  bool Enumerate(Snapshot& snapshot);
  // Appends the after snapshot's printers whose names (without case) are in no record of the
  // before snapshot, in the spooler's order, then frees the before snapshot's records. Without a
  // before snapshot nothing is new: which queues the installation added is not known.
  void DiffNew();
  // Empties `target` (the records stay where they are) and gives it the new printers; their number.
  std::size_t CopyTo(std::vector<PRINTER_INFO_2W*>& target) const;
  // Empties the new printers and both snapshots.
  void Clear();

  Snapshot before;
  Snapshot after;
  // Records of the after snapshot: valid until it is cleared.
  std::vector<PRINTER_INFO_2W*> newPrinters;
};

}  // namespace rollout
