/*
 * Looks up, reads, adds and lists printer ports, which come from two places: values of the local
 * ports key, and subkeys kept under the TCP/IP monitor in the Print key. The functions taking keys
 * work on a tree the caller already holds, so they belong inside a store step. EnumPortsW shows
 * the pattern: it copies the ports out in a ReadPorts step through AllPorts and packs them into
 * the caller's buffer afterwards. ReadTcpPort and AddTcpPort share one set of value names and must
 * be changed together.
 */
#include "spooler_ports.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_buffer.h"
#include "spooler_handles.h"
#include "spooler_printer_record.h"

namespace platform::spooler {
namespace {

// Each level may be absent, as AddTcpPort creates the path only when a port is added; null then
// means that there are no TCP/IP ports.
const Key* TcpPorts(const Key& print) {
  const Key* monitors = Child(print, kMonitorsKey);
  const Key* monitor = monitors ? Child(*monitors, kTcpMonitor) : nullptr;
  return monitor ? Child(*monitor, u"Ports") : nullptr;
}

bool NameLess(const PortEntry& a, const PortEntry& b) { return CompareNoCase(a.name, b.name) < 0; }

}  // namespace

// The stored value is tried first, so its spelling wins over the constant; "FILE:" is found even
// if no value exists for it. An empty name matches nothing, although the key may have an unnamed
// value.
std::optional<std::u16string> FindLocalPort(const Key& localPorts, std::u16string_view name) {
  if (const auto* value = localPorts.FindValue(name); value && !name.empty()) return value->name;
  if (SameName(name, kFilePort)) return std::u16string(kFilePort);
  return std::nullopt;
}

const Key* FindTcpPort(const Key& print, std::u16string_view name) {
  const Key* ports = TcpPorts(print);
  // The name is checked before the lookup, so an empty or invalid one gives null, the same as a
  // port that does not exist.
  return ports && !name.empty() && IsValidName(name, registry::kMaxKeyNameLength) ? Child(*ports, name) : nullptr;
}

bool PortExists(const Key& print, const Key& localPorts, std::u16string_view name) {
  return FindLocalPort(localPorts, name) || FindTcpPort(print, name);
}

// A value missing from the key takes the default that TcpPortRecord also has, such as port number
// 9100 and version 1; keep the two sets equal.
TcpPortRecord ReadTcpPort(const Key& port) {
  TcpPortRecord record;
  record.name = port.name;
  record.protocol = GetDwordOr(port, u"Protocol", PROTOCOL_RAWTCP_TYPE);
  record.version = GetDwordOr(port, u"Version", 1);
  record.portNumber = GetDwordOr(port, u"PortNumber", 9100);
  record.hostName = GetStringOr(port, u"HostName");
  record.ipAddress = GetStringOr(port, u"IPAddress");
  record.queue = GetStringOr(port, u"Queue");
  record.doubleSpool = GetDwordOr(port, u"Double Spool", 0);
  record.snmpCommunity = GetStringOr(port, u"SNMP Community");
  record.snmpEnabled = GetDwordOr(port, u"SNMP Enabled", 0);
  record.snmpIndex = GetDwordOr(port, u"SNMP Index", 0);
  return record;
}

void AddTcpPort(Hive& hive, Key& print, const TcpPortRecord& record) {
  // The port's name is the last part of the path and is not stored as a value; ReadTcpPort takes
  // it back from the key's name.
  const std::u16string path =
      std::u16string(kMonitorsKey) + u"\\" + std::u16string(kTcpMonitor) + u"\\Ports\\" + record.name;
  Key* port = EnsurePath(hive, print, path);
  if (!port) return;
  SetDword(*port, u"Protocol", record.protocol);
  SetDword(*port, u"Version", record.version);
  SetDword(*port, u"PortNumber", record.portNumber);
  SetString(*port, u"HostName", record.hostName);
  SetString(*port, u"IPAddress", record.ipAddress);
  SetString(*port, u"Queue", record.queue);
  SetDword(*port, u"Double Spool", record.doubleSpool);
  SetString(*port, u"SNMP Community", record.snmpCommunity);
  SetDword(*port, u"SNMP Enabled", record.snmpEnabled);
  SetDword(*port, u"SNMP Index", record.snmpIndex);
}

std::vector<PortEntry> AllPorts(const Key& print, const Key& localPorts) {
  std::vector<PortEntry> local;
  bool hasFile = false;
  for (const auto& value : localPorts.values) {
    // The key's unnamed value is not a port.
    if (value.name.empty()) continue;
    hasFile = hasFile || SameName(value.name, kFilePort);
    local.push_back({value.name, std::u16string(kLocalMonitor), u"Local Port"});
  }
  // Added before the sort, so that "FILE:" takes its place by name whether or not it is stored.
  if (!hasFile) local.push_back({std::u16string(kFilePort), std::u16string(kLocalMonitor), u"Local Port"});
  std::sort(local.begin(), local.end(), NameLess);
  std::vector<PortEntry> tcp;
  if (const Key* ports = TcpPorts(print))
    for (const auto& port : ports->subkeys)
      tcp.push_back({port->name, std::u16string(kTcpMonitorDll), std::u16string(kTcpMonitor)});
  // Only the local ports are sorted here; the TCP/IP ports follow in the order of their keys.
  local.insert(local.end(), tcp.begin(), tcp.end());
  return local;
}

bool PortInUse(const Key& print, std::u16string_view name) {
  for (const Key* printer : Printers(print))
    if (SameName(GetStringOr(*printer, u"Port"), name)) return true;
  return false;
}

}  // namespace platform::spooler

namespace platform {

using namespace spooler;

// Follows the usual two-call pattern: a caller can learn the space required through `needed` and
// call again with a larger buffer.
BOOL EnumPortsW(LPCWSTR serverName, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!SpoolerRunning()) return FALSE;
  if (returned) *returned = 0;
  if (!IsLocalServer(serverName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<PortEntry> ports;
  if (const DWORD error = ReadPorts([&](const Key& print, const Key& localPorts) {
        ports = AllPorts(print, localPorts);
        return ERROR_SUCCESS;
      })) {
    SetLastError(error);
    return FALSE;
  }
  const std::size_t recordSize = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  const BOOL packed = PackRecords(buffer, size, needed, recordSize * ports.size(), [&](RecordWriter& out) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (level == 1) {
        out.Put(i, PORT_INFO_1W{out.String(ports[i].name)});
      } else {
        // Starts zeroed, so the reserved member, which is not set below, is 0.
        PORT_INFO_2W info{};
        info.pPortName = out.String(ports[i].name);
        info.pMonitorName = out.String(ports[i].monitor);
        info.pDescription = out.String(ports[i].description);
        info.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
        out.Put(i, info);
      }
    }
  });
  if (packed && returned) *returned = static_cast<DWORD>(ports.size());
  return packed;
}

}  // namespace platform
