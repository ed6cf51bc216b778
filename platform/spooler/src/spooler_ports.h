#pragma once

// The ports: local ports (values of the local ports key, "FILE:" always among them) and
// Standard TCP/IP ports (keys of the TCP/IP monitor). Private to the spooler.
#include <string>
#include <vector>

#include "platform/spooler_types.h"
#include "spooler_store.h"

namespace platform::spooler {

inline constexpr std::u16string_view kFilePort = u"FILE:";
inline constexpr std::u16string_view kTcpMonitorDll = u"TCPMON.DLL";
inline constexpr std::size_t kMaxPortName = 259;

struct TcpPortRecord {
  std::u16string name;
  DWORD protocol = PROTOCOL_RAWTCP_TYPE;
  DWORD version = 1;
  DWORD portNumber = 9100;
  std::u16string hostName;
  std::u16string ipAddress;
  std::u16string queue;
  DWORD doubleSpool = 0;
  std::u16string snmpCommunity;
  DWORD snmpEnabled = 0;
  DWORD snmpIndex = 0;

  // The address the port sends to: the host name, else the IP address.
  std::u16string Address() const { return hostName.empty() ? ipAddress : hostName; }
};

struct PortEntry {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
};

// The local port as stored (its stored spelling), or nothing.
std::optional<std::u16string> FindLocalPort(const Key& localPorts, std::u16string_view name);
const Key* FindTcpPort(const Key& print, std::u16string_view name);
bool PortExists(const Key& print, const Key& localPorts, std::u16string_view name);
TcpPortRecord ReadTcpPort(const Key& port);
// Adds the port's key; the caller checked that the name is free.
void AddTcpPort(Hive& hive, Key& print, const TcpPortRecord& record);
// Every port: the local ones, then the TCP/IP ones, each in name order.
std::vector<PortEntry> AllPorts(const Key& print, const Key& localPorts);
// Whether a printer uses the port.
bool PortInUse(const Key& print, std::u16string_view name);

}  // namespace platform::spooler
