#pragma once

// The PCL drivers' output channel: every byte either driver produces leaves through it.
//
// The direct route collects bytes in a 1000-byte buffer and hands it to the spooler with
// WritePrinter whenever it fills and at page and job ends; a write that does not fit after the
// buffer is filled goes to the spooler at once. A short WritePrinter is continued; one that takes
// nothing, or fails, fails the write. The layout route (booklet or reverse order) writes each page
// to a file of its own and replays them at the job's end (pclcommon/layout_spool.h).
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace pcl {

inline constexpr int32_t kPclOutputSize = 1000;

// The direct route's buffer: bytes held, then the bytes.
struct PclOutput {
  int32_t count;
  BYTE bytes[kPclOutputSize];
};
static_assert(sizeof(PclOutput) == 1004);

struct LayoutSpool;

// The output state of a job: the printer, the route and the page files' op, the direct buffer.
// kodoxl keeps it in its stream record, kodo5e in its device context.
struct PclChannel {
  HANDLE printer;
  BOOL bookletPrint;
  int32_t layoutOp;
  LayoutSpool* layoutSpool;
  BOOL reverseOrder;
  BOOL engineIsV3;
  int16_t duplexMode;
  int16_t pagesPerSheet;
  PclOutput output;
};

// Hands all the bytes to the printer, continuing short writes; false when a write fails or takes
// nothing.
bool WriteAllToPrinter(HANDLE printer, const void* bytes, std::size_t length);

// Appends to the buffer, sending it when full; what does not fit after that is sent directly.
// `written` (when given) is set to length. False when a send failed.
BOOL BufferedWrite(PclOutput& output, HANDLE printer, const void* bytes, DWORD length, DWORD* written);

// Sends the buffered bytes; the buffer is empty afterwards whatever the result.
BOOL FlushToPrinter(PclOutput& output, HANDLE printer);

}  // namespace pcl
