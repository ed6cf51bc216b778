// The direct route of the output channel.
#include "pclcommon/output.h"

#include <algorithm>
#include <cstring>

#include "platform/spooler.h"

namespace pcl {

bool WriteAllToPrinter(HANDLE printer, const void* bytes, std::size_t length) {
  const auto* at = static_cast<const BYTE*>(bytes);
  while (length > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length, 0x7FFFFFFF));
    DWORD written = 0;
    // A call that succeeds but writes nothing counts as failure; otherwise the loop would never
    // end.
    if (!WritePrinter(printer, at, piece, &written) || written == 0) return false;
    // Limits the reported count to what was offered, so the remaining length can't wrap below
    // zero.
    written = std::min(written, piece);
    at += written;
    length -= written;
  }
  return true;
}

BOOL FlushToPrinter(PclOutput& output, HANDLE printer) {
  const bool sent =
      output.count <= 0 || WriteAllToPrinter(printer, output.bytes, static_cast<std::size_t>(output.count));
  // The buffer is emptied even when sending failed, so those bytes are dropped and not sent again.
  output.count = 0;
  return sent ? TRUE : FALSE;
}

BOOL BufferedWrite(PclOutput& output, HANDLE printer, const void* bytes, DWORD length, DWORD* written) {
  // Reports the full length before anything is sent, so success has to be read from the return
  // value.
  if (written != nullptr) *written = length;
  const auto* at = static_cast<const BYTE*>(bytes);
  const auto free = static_cast<DWORD>(kPclOutputSize - output.count);
  // An exact fit only fills the buffer; it is sent by the next write that finds no room or by
  // FlushToPrinter.
  if (length <= free) {
    if (length > 0) std::memcpy(output.bytes + output.count, at, length);
    output.count += static_cast<int32_t>(length);
    return TRUE;
  }
  // Tops up the buffer and sends it first, which keeps the bytes in order. The rest is then
  // buffered, or sent directly if it is larger than the buffer.
  std::memcpy(output.bytes + output.count, at, free);
  output.count = kPclOutputSize;
  if (!FlushToPrinter(output, printer)) return FALSE;
  const DWORD rest = length - free;
  if (rest <= static_cast<DWORD>(kPclOutputSize)) {
    std::memcpy(output.bytes, at + free, rest);
    output.count = static_cast<int32_t>(rest);
    return TRUE;
  }
  return WriteAllToPrinter(printer, at + free, rest) ? TRUE : FALSE;
}

}  // namespace pcl
