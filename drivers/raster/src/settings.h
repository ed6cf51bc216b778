#pragma once

// The driver's settings: the caller's DEVMODE checked and repaired, rebuilt from the queue's
// record when it cannot be used, and everything resolved into the PDEV with the installed
// options, the paper table, the screen and the port's limits.
#include <span>
#include <string>

#include "driverrecord/records.h"
#include "pdev.h"

namespace qx71xpgd {

// TRUE when the DEVMODE (at least the driver's 5104 bytes) is acceptable, repaired in place.
bool ValidateDevmode(driverrecord::DriverDevmode& devmode, std::span<const Paper> papers, bool usMeasure,
                     const std::u16string& driverIni);

// Rebuilds the whole DEVMODE from the record (null: the defaults). The password never leaves
// the process through it.
void DevmodeFromPrinterData(driverrecord::DriverDevmode& devmode, const driverrecord::PrinterData* record,
                            std::span<const Paper> papers, bool usMeasure);

// The build's default record in the printer form.
void InitDefaultRecord(driverrecord::PrinterData& record, bool usMeasure);

// The queue's record (in the printer form) with its current device user, or false without one.
bool ReadPrinterData(const std::u16string& printerName, HANDLE printer, driverrecord::PrinterData& record);

// The installed options of the record and their constraints, applied to the DEVMODE's groups.
void ApplyInstalledOptions(driverrecord::DriverDevmode& devmode, const driverrecord::PrinterData& record,
                           int profileIndex);

// Resolves the settings into the PDEV (devmode null: the record's alone).
void MatchPaperForm(Pdev& pdev, const driverrecord::DriverDevmode* devmode);

// The tone curve adjusted by a contrast or density (-50 to 50).
void AdjustToneCurve(driverrecord::DitherDefinition& dither, int contrast);

// The port's kind limits N-up: "http://" ports, "\\" connections and "FILE:".
bool PortPrintsOnePagePerSheet(const std::u16string& port);

}  // namespace qx71xpgd
