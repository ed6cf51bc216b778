#pragma once

// The checks both validators of the settings record share (the interface DLLs' and the rendering
// driver's): a field outside its range is set to its default, one field at a time.
#include "driverrecord/records.h"

namespace driverrecord {

inline bool In(INT value, INT low, INT high) { return value >= low && value <= high; }
inline bool Flag(INT value) { return value == 0 || value == 1; }

// Sets `field` to `repaired` unless `valid`.
template <class T, class V>
void Repair(T& field, bool valid, V repaired) {
  if (!valid) field = static_cast<T>(repaired);
}

// A finishing block (staple, punch): off unless on, then its position up to `lastPosition` and its
// offsets within the limit of their unit; units default to `measure` (1 inches, 0 millimetres).
void RepairFinishing(FinishingBlock& block, INT lastPosition, INT measure);

// The N-up layout, page order, separator line, duplex, booklet (only with 1-up duplex fitted to an
// output paper) and binding position.
void RepairLayout(LayoutSettings& layout, const PaperSettings& paper);

}  // namespace driverrecord
