#pragma once

// What the demo prints: a generated document of rendered 1-bit pages, and a spooler printer on a
// Standard TCP/IP RAW port through which the PJL job library's output reaches a device.
#include <cstdint>
#include <string>
#include <vector>

#include "tavpjlkit/tavpjlkit.h"

namespace pjldemo {

// One rendered page as a driver hands it to XChgImage (A4 at 300 dpi): "DEMO PAGE n" in large
// letters over lines of text-like words.
std::vector<BYTE> RenderedPage(int number, const std::u16string& user, const std::u16string& password);

// Adds the printer `name` with a RAW port to host:port (and the driver it needs); its handle,
// or nullptr with the last error set.
HANDLE AddRawPrinter(const std::u16string& name, const std::u16string& host, std::uint16_t port);

// Where a job's bytes go: the spooler printer, and whether a write to it failed (the spool
// callback has no result, so its owner keeps the failure).
struct SpoolTarget {
  HANDLE printer = nullptr;
  bool failed = false;
};

// The spool callback of a driver: WritePrinter on the SpoolTarget given as PrtDev. After a failed
// write the rest of the job is dropped.
void WriteToPrinter(LONG_PTR target, const void* data, DWORD size);

}  // namespace pjldemo
