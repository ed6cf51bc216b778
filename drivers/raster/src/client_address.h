#pragma once

// The queue's name on its server and the address of the PC a job came from.
#include <cstddef>
#include <string>

#include "platform/spooler.h"

namespace qx71xpgd {

// The name the queue is known by on its server, for a connection; else empty.
std::u16string GetPrinterRealName(HANDLE printer);

// The queue opened with full access by its real name where it has one, else by `name`; null
// when neither opens.
HANDLE OpenPrinterByRealName(const std::u16string& name);

// The machine name of job `jobId` on queue `printerName` (prefixed with this computer's name when
// it has no server), else this computer's address. TRUE when the job gave the address.
BOOL GetClientPCIPAddress(const WCHAR* printerName, DWORD jobId, WCHAR* address, std::size_t chars);

}  // namespace qx71xpgd
