#pragma once

// The despooler's side of journal printing: a job a journal DC wrote (frames of HORZRES, VERTRES,
// length and a journal page; see printer_dc.h) played page by page on the queue's graphics driver,
// each page fitted from the size it was recorded for to the driver's HORZRES and VERTRES.
#include <functional>
#include <span>
#include <string>

#include "platform/error.h"
#include "platformgdi/printer_dc.h"

namespace platform::gdi {

// Plays `job` as one document named `document` on a render DC of `queue` and answers the Windows
// error, never throwing. `cancelled` is asked before each page: a cancel ends the document as
// aborted (the driver's DrvEndDoc with ED_ABORTDOC) and answers ERROR_PRINT_CANCELLED. A damaged job
// aborts the document, writes why to `log` and answers ERROR_INVALID_DATA.
PLATFORMGDI_API DWORD DespoolJournal(const std::u16string& queue, const std::u16string& document,
                                     std::span<const BYTE> job, const std::function<bool()>& cancelled,
                                     const std::function<void(const std::string&)>& log);

}  // namespace platform::gdi
