#pragma once

// Printer handles: what OpenPrinterW opened, with the rights it granted and the job it has open.
// Private to the spooler.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/spooler_types.h"

namespace platform::spooler {

enum class HandleKind { Server, Printer, XcvMonitor, XcvPort };

struct OpenJob {
  DWORD id = 0;
  int fd = -1;
  DWORD pages = 0;
};

struct PrinterHandle {
  HandleKind kind = HandleKind::Printer;
  std::u16string name;  // the printer's, monitor's or port's name as stored
  ACCESS_MASK access = 0;
  std::mutex mutex;  // guards `name` and `job`
  std::optional<OpenJob> job;
};

// Whether the spooler service runs; false with RPC_S_SERVER_UNAVAILABLE when it does not, as
// every call of a stopped spooler answers.
bool SpoolerRunning();

HANDLE AddHandle(std::shared_ptr<PrinterHandle> handle);
// Null with ERROR_INVALID_HANDLE when `handle` is not open.
std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle);
// The handle when it is of `kind` and holds every right of `rights`; null with
// ERROR_INVALID_HANDLE or ERROR_ACCESS_DENIED otherwise.
std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle, HandleKind kind, ACCESS_MASK rights);
// A printer handle as a job's writes find it: without asking the service's state, which is kept in
// the registry, so that writing a job reads nothing there (a stopped spooler refuses its end).
std::shared_ptr<PrinterHandle> FindWritingHandle(HANDLE handle);
std::shared_ptr<PrinterHandle> RemoveHandle(HANDLE handle);

// The printer's current name (it may be renamed through another handle's SetPrinter).
std::u16string NameOf(PrinterHandle& handle);

}  // namespace platform::spooler
