/*
 * Maps opaque handle values to shared PrinterHandle objects in one table for the process, guarded
 * by its own mutex. Lookups give out shared pointers, so closing a handle in one thread takes it
 * from the table while a call already holding the object can finish with it. General lookups ask
 * for the service's state before they lock the table; the lookup for writes and the removal do not
 * ask.
 */
#include "spooler_handles.h"

#include <map>

#include "platform/error.h"
#include "platform/service_control.h"

namespace platform::spooler {
namespace {

struct HandleTable {
  std::mutex mutex;
  // Advanced by 8 before use, so the first handle is 0x5008.
  std::uintptr_t next = 0x5000;
  std::map<std::uintptr_t, std::shared_ptr<PrinterHandle>> handles;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

// The table's entry of `handle`, with its lock held, or the table's end with ERROR_INVALID_HANDLE.
auto EntryOf(HandleTable& table, HANDLE handle) {
  const auto found = table.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (found == table.handles.end()) SetLastError(ERROR_INVALID_HANDLE);
  return found;
}

// The open handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterHandle> LookUp(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto found = EntryOf(table, handle);
  return found == table.handles.end() ? nullptr : found->second;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<PrinterHandle> handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  // Handle values are never reused, so a closed handle never finds a newer one.
  const std::uintptr_t value = table.next += 8;
  table.handles.emplace(value, std::move(handle));
  return reinterpret_cast<HANDLE>(value);
}

bool SpoolerRunning() {
  if (SpoolerServiceState() == SERVICE_RUNNING) return true;
  SetLastError(RPC_S_SERVER_UNAVAILABLE);
  return false;
}

std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle) { return SpoolerRunning() ? LookUp(handle) : nullptr; }

std::shared_ptr<PrinterHandle> FindWritingHandle(HANDLE handle) {
  auto found = LookUp(handle);
  if (found && found->kind != HandleKind::Printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found;
}

// The kind is checked before the rights, so a handle of the wrong kind is invalid rather than
// denied. With `rights` 0 the access test passes for any handle of the kind.
std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle, HandleKind kind, ACCESS_MASK rights) {
  auto found = FindHandle(handle);
  if (!found) return nullptr;
  if (found->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((found->access & rights) != rights) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return found;
}

// The table's reference moves to the caller, so the object is not destroyed while the table is
// locked.
std::shared_ptr<PrinterHandle> RemoveHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto found = EntryOf(table, handle);
  if (found == table.handles.end()) return nullptr;
  auto removed = std::move(found->second);
  table.handles.erase(found);
  return removed;
}

// Returns a copy, since a rename may change the name once the lock is released.
std::u16string NameOf(PrinterHandle& handle) {
  std::lock_guard lock(handle.mutex);
  return handle.name;
}

}  // namespace platform::spooler
