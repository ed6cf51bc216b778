#pragma once

// The driver's DEVMODE kept in step with the queue's record: the check and repair of a DEVMODE
// handed in, the two conversions, the merge of an application's DEVMODE into the driver's, the
// device user inside a DEVMODE, and the DEVMODE calls of the spooler (DrvConvertDevMode) and of
// DocumentProperties without a sheet (FillDocumentDevmode). Every DEVMODE handed out has its
// password zero-filled. Callers hold the DLL's lock.
//
// This ValidateDevmode is the interface DLL's own; the rendering driver keeps its own check
// (qx71xpgd), which differs in the fit zoom, the installed options and the text and port checks.
#include <string>

#include "driverrecord/records.h"
#include "platform/printer_interface.h"

namespace qx71xpui {

// TRUE when the DEVMODE (its dmSize + dmDriverExtra bytes readable) is the build's and usable,
// out-of-range fields repaired in place; FALSE, unchanged, when it must be replaced.
bool ValidateDevmode(driverrecord::DriverDevmode& devmode);
bool ValidateDevmode(driverrecord::fax::DriverDevmode& devmode);

// Builds the whole DEVMODE from the record (null: the defaults); sets the record's cover paper
// and orientation; refreshes the cached groups.
void DevmodeFromPrinterData(driverrecord::DriverDevmode& devmode, driverrecord::PrinterData* record);
void DevmodeFromPrinterData(driverrecord::fax::DriverDevmode& devmode, driverrecord::fax::PrinterData* record);

// Copies a DEVMODE's choices into a record.
void PrinterDataFromDevmode(driverrecord::DriverDevmode& devmode, driverrecord::PrinterData& record);
void PrinterDataFromDevmode(driverrecord::fax::DriverDevmode& devmode, driverrecord::fax::PrinterData& record);

// Merges the input DEVMODE into the output as DocumentProperties asks with `mode`.
void MergeDevmode(DWORD mode, driverrecord::DriverDevmode& output, driverrecord::DriverDevmode& input);
void MergeDevmode(DWORD mode, driverrecord::fax::DriverDevmode& output, driverrecord::fax::DriverDevmode& input);

// Brings the DEVMODE's device user in line with the queue's registered or stored user, compared
// by user name; TRUE when it changed the DEVMODE.
bool RefreshDevmodeUser(const std::u16string& printerName, driverrecord::DriverDevmode& devmode);
bool RefreshDevmodeUser(const std::u16string& printerName, driverrecord::fax::DriverDevmode& devmode);

// The application duplex switch of a DEVMODE: "UI" "Other" not 0: its AppDuplex; else "Citrix"
// "FCitrix".
bool AppDuplexActive(INT appDuplex);

// DrvConvertDevMode's work and the document call without a sheet. An output of fewer bytes than
// the driver's DEVMODE (the header's cbOut) is refused, -1 with ERROR_INSUFFICIENT_BUFFER, and
// never written; cbOut then holds the size needed.
BOOL ConvertDevmode(const std::u16string& printerName, DEVMODEW* input, DEVMODEW* output, LONG* size, DWORD mode);
LONG FillDocumentDevmode(DOCUMENTPROPERTYHEADER& header);
// An output buffer of `capacity` bytes holds the driver's DEVMODE; else ERROR_INSUFFICIENT_BUFFER.
bool OutputFits(DWORD capacity);

// dmDuplex of a printer DEVMODE handed out: the binding, orientation, booklet and combine choice.
SHORT DuplexOfChoices(bool switchOn, const driverrecord::LayoutSettings& layout, SHORT orientation, SHORT current);

}  // namespace qx71xpui
