// Print monitors: the two built in ("Local Port", "Standard TCP/IP Port") and those added, such
// as a driver's language monitor.
#include <algorithm>

#include "platform/error.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_buffer.h"
#include "spooler_drivers.h"
#include "spooler_handles.h"
#include "spooler_store.h"

namespace platform {
namespace {

using namespace spooler;

// Owns its strings, since EnumMonitorsW sorts and packs the entries after the read step that found
// them.
struct MonitorEntry {
  std::u16string name, environment, dll;
};

struct BuiltInMonitor {
  std::u16string_view name, dll;
};
// Adding, deleting and listing all consult this table, so these monitors exist without any key in
// the store.
constexpr BuiltInMonitor kBuiltIn[] = {{kLocalMonitor, u"localspl.dll"}, {kTcpMonitor, u"tcpmon.dll"}};

bool IsBuiltIn(std::u16string_view name) {
  return std::any_of(std::begin(kBuiltIn), std::end(kBuiltIn),
                     [&](const BuiltInMonitor& m) { return SameName(m.name, name); });
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// Arguments are checked before the store is opened for writing; whether the name is taken is
// decided inside the write step, together with the insertion.
BOOL AddMonitorW(LPCWSTR serverName, DWORD level, LPBYTE info) {
  if (!SpoolerRunning()) return FALSE;
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  if (level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  // Copied into a local structure because the caller passes plain bytes, which need not be aligned
  // for it.
  MONITOR_INFO_2W in{};
  std::memcpy(&in, info, sizeof in);
  const auto environment = CanonicalEnvironment(in.pEnvironment);
  if (!environment) return Fail(ERROR_INVALID_ENVIRONMENT);
  const std::u16string name = Text(in.pName);
  const std::u16string dll = Text(in.pDLLName);
  if (!IsValidName(name, 255) || dll.empty()) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* monitors = EnsurePath(hive, print, kMonitorsKey);
    if (!monitors) return ERROR_BADDB;
    // The table has to be asked as well as the store, since a built-in monitor may have no key
    // there.
    if (IsBuiltIn(name) || Child(*monitors, name)) return ERROR_PRINT_MONITOR_ALREADY_INSTALLED;
    Key* monitor = EnsurePath(hive, *monitors, name);
    if (!monitor) return ERROR_INVALID_PARAMETER;
    SetString(*monitor, u"Driver", dll);
    SetString(*monitor, u"Environment", *environment);
    return ERROR_SUCCESS;
  });
  return error ? Fail(error) : TRUE;
}

BOOL DeleteMonitorW(LPCWSTR serverName, LPCWSTR environment, LPCWSTR monitorName) {
  if (!SpoolerRunning()) return FALSE;
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  if (!CanonicalEnvironment(environment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  const std::u16string name = Text(monitorName);
  // Refused before the store is touched. The TCP/IP monitor's key also holds the port definitions
  // that AddTcpPort writes, and removing it would take them along.
  if (IsBuiltIn(name)) return Fail(ERROR_PRINT_MONITOR_IN_USE);
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* monitors = Child(print, kMonitorsKey);
    // A missing monitors key, an empty name and a name that is not found all give the same error.
    if (!monitors || name.empty() || !RemoveChild(hive, *monitors, name)) return ERROR_UNKNOWN_PRINT_MONITOR;
    return ERROR_SUCCESS;
  });
  return error ? Fail(error) : TRUE;
}

// Collects built-in and stored monitors in one list, sorts it by name without regard to case, and
// packs it into the caller's buffer. Level 1 gives names only; level 2 adds environment and DLL.
BOOL EnumMonitorsW(LPCWSTR serverName, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!SpoolerRunning()) return FALSE;
  // Cleared first, so that each later failure leaves a count of 0.
  if (returned) *returned = 0;
  if (!IsLocalServer(serverName)) return Fail(ERROR_INVALID_NAME);
  if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
  // The built-in monitors serve the host's own environment.
  const std::u16string native = NativeEnvironment();
  std::vector<MonitorEntry> monitors;
  for (const auto& builtIn : kBuiltIn)
    monitors.push_back({std::u16string(builtIn.name), native, std::u16string(builtIn.dll)});
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        // Stored keys with a built-in name are skipped: AddTcpPort creates one for the TCP/IP
        // monitor, which would otherwise be listed twice. A stored monitor without an environment
        // is given the host's.
        if (const Key* stored = Child(print, kMonitorsKey))
          for (const auto& monitor : stored->subkeys)
            if (!IsBuiltIn(monitor->name))
              monitors.push_back(
                  {monitor->name, GetStringOr(*monitor, u"Environment", native), GetStringOr(*monitor, u"Driver")});
        return ERROR_SUCCESS;
      }))
    return Fail(error);
  std::sort(monitors.begin(), monitors.end(),
            [](const MonitorEntry& a, const MonitorEntry& b) { return CompareNoCase(a.name, b.name) < 0; });
  const std::size_t recordSize = level == 1 ? sizeof(MONITOR_INFO_1W) : sizeof(MONITOR_INFO_2W);
  // The size passed covers the fixed records alone, one per monitor; the strings they point to are
  // added through out.String.
  const BOOL packed = PackRecords(buffer, size, needed, recordSize * monitors.size(), [&](RecordWriter& out) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      if (level == 1)
        out.Put(i, MONITOR_INFO_1W{out.String(monitors[i].name)});
      else
        out.Put(i, MONITOR_INFO_2W{out.String(monitors[i].name), out.String(monitors[i].environment),
                                   out.String(monitors[i].dll)});
    }
  });
  // The count is reported only when the records were packed.
  if (packed && returned) *returned = static_cast<DWORD>(monitors.size());
  return packed;
}

}  // namespace platform
