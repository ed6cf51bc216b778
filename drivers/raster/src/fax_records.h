#pragma once

// The fax build's records (DEVMODE 5096 bytes, "PrinterData" 4888 bytes) and the printer forms
// the shared code works on: the same groups, the user block without its collate flag.
#include "driverrecord/records.h"

namespace qx71xpgd {

void ToPrinterForm(const driverrecord::fax::DriverDevmode& from, driverrecord::DriverDevmode& to);
void ToPrinterForm(const driverrecord::fax::PrinterData& from, driverrecord::PrinterData& to);
void ToFaxForm(const driverrecord::DriverDevmode& from, driverrecord::fax::DriverDevmode& to);

// The caller's DEVMODE in the printer form: the build's own form, and in the fax build also the
// printer form's longer private part read in the fax layout. False when it is too short for the
// build (dmSize below 220 or a shorter private part).
bool ReadCallerDevmode(const DEVMODEW& dm, driverrecord::DriverDevmode& devmode);
// Writes `devmode` back over the caller's DEVMODE in the build's form.
void WriteCallerDevmode(const driverrecord::DriverDevmode& devmode, DEVMODEW& dm);

}  // namespace qx71xpgd
