/*
 * Numbers jobs from a machine-wide registry counter. The named lock spans reading, advancing and
 * writing, so two processes cannot take the same number from it. When the lock, key or write
 * fails, the number after the caller's previous one serves instead.
 */
#include "service_number.h"

#include "debug_log.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/single_instance.h"

namespace pjlkit {

namespace {

constexpr char16_t kCounterKey[] = u"SOFTWARE\\Pellan\\TAVPJLKIT";
constexpr char16_t kCounterValue[] = u"ServiceID";
constexpr DWORD kLargest = 99999999;

// 99999999 is followed by 1, so 0 is never given and the number fits eight digits.
DWORD After(DWORD number) { return number >= kLargest ? 1 : number + 1; }

}  // namespace

INT NextServiceNumber(INT previous) {
  const DWORD own = After(previous < 0 ? 0 : static_cast<DWORD>(previous));
  platform::NamedLock lock("TAVPJLKIT.ServiceID");
  platform::RegistryKey key;
  if (!lock.Acquire() || key.Create(HKEY_LOCAL_MACHINE, kCounterKey) != ERROR_SUCCESS) {
    debuglog::Line("NextServiceNumber: no machine counter (%u), %u taken\n", GetLastError(), own);
    return static_cast<INT>(own);
  }
  DWORD last = 0;
  // A missing or unreadable counter starts over, giving 1.
  if (key.ReadDword(kCounterValue, last) != ERROR_SUCCESS) last = 0;
  const DWORD next = After(last);
  if (key.WriteDword(kCounterValue, next) != ERROR_SUCCESS) {
    debuglog::Line("NextServiceNumber: the machine counter is not written, %u taken\n", own);
    return static_cast<INT>(own);
  }
  return static_cast<INT>(next);
}

}  // namespace pjlkit
