// The port monitors' XcvData channel: adding and deleting local ports, adding Standard TCP/IP
// ports from their port record, and the address of a TCP/IP port.
#include <cstring>

#include "platform/error.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_handles.h"
#include "spooler_ports.h"

namespace platform {
namespace {

using namespace spooler;

// The UTF-16 text at the start of `input`, up to its NUL or the end of the input.
std::u16string InputText(const BYTE* input, DWORD size) {
  // An odd last byte is dropped: 5 bytes give 2 characters. With a null input the zeros stay and
  // the text comes out empty.
  std::u16string text(size / 2, u'\0');
  if (input && !text.empty()) std::memcpy(text.data(), input, text.size() * 2);
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

// A member text of the port record: false when it has no NUL within its room.
template <std::size_t N>
bool MemberText(const WCHAR (&member)[N], std::u16string& text) {
  // Searches only the member's own N characters, so a text without a NUL is refused instead of
  // running on into the next member.
  const std::u16string_view all(member, N);
  const std::size_t end = all.find(u'\0');
  if (end == std::u16string_view::npos) return false;
  text = all.substr(0, end);
  return true;
}

bool IsValidPortName(std::u16string_view name, std::size_t maxLength) { return IsValidName(name, maxLength); }

DWORD AddLocalPort(const std::u16string& name) {
  if (!IsValidPortName(name, kMaxPortName)) return ERROR_INVALID_PARAMETER;
  return WritePorts([&](Hive&, Key& print, Key& localPorts) -> DWORD {
    // Checked in the same step that adds the port, and against both keys, so a local port cannot
    // take the name of a TCP/IP port.
    if (PortExists(print, localPorts, name)) return ERROR_ALREADY_EXISTS;
    // A local port is a value whose name is the port; its text is empty.
    SetString(localPorts, name, u"");
    return ERROR_SUCCESS;
  });
}

DWORD DeleteLocalPort(const std::u16string& name) {
  if (name.empty()) return ERROR_INVALID_PARAMETER;
  return WritePorts([&](Hive&, Key& print, Key& localPorts) -> DWORD {
    // From here on the stored spelling is used, not the caller's.
    const auto stored = FindLocalPort(localPorts, name);
    if (!stored) return ERROR_UNKNOWN_PORT;
    if (SameName(*stored, kFilePort)) return ERROR_ACCESS_DENIED;
    // A port that a queue still prints to stays, and the caller sees ERROR_BUSY.
    if (PortInUse(print, *stored)) return ERROR_BUSY;
    RemoveValue(localPorts, *stored);
    return ERROR_SUCCESS;
  });
}

DWORD AddStandardPort(const BYTE* input, DWORD size) {
  // The real input size is checked before copying. The size the record claims in `cbSize` is
  // checked separately below.
  if (!input || size < sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
  PORT_DATA_1 data;
  std::memcpy(&data, input, sizeof data);
  TcpPortRecord record;
  // MemberText fills `record` as the tests go along, so a refusal may leave it half filled; it is
  // then discarded.
  if (data.dwVersion != 1 || data.cbSize < sizeof(PORT_DATA_1) || !MemberText(data.sztPortName, record.name) ||
      !MemberText(data.sztHostAddress, record.hostName) || !MemberText(data.sztIPAddress, record.ipAddress) ||
      !MemberText(data.sztQueue, record.queue) || !MemberText(data.sztSNMPCommunity, record.snmpCommunity))
    return ERROR_INVALID_PARAMETER;
  record.protocol = data.dwProtocol;
  record.version = data.dwVersion;
  record.portNumber = data.dwPortNumber;
  record.doubleSpool = data.dwDoubleSpool;
  record.snmpEnabled = data.dwSNMPEnabled;
  record.snmpIndex = data.dwSNMPDevIndex;
  // The port number is checked only for the raw protocol, where it must be 1 to 65535; an LPR
  // record passes with 0.
  if (!IsValidPortName(record.name, 63) || record.Address().empty() ||
      (record.protocol != PROTOCOL_RAWTCP_TYPE && record.protocol != PROTOCOL_LPR_TYPE) ||
      (record.protocol == PROTOCOL_RAWTCP_TYPE && (record.portNumber == 0 || record.portNumber > 65535)))
    return ERROR_INVALID_PARAMETER;
  return WritePorts([&](Hive& hive, Key& print, Key& localPorts) -> DWORD {
    if (PortExists(print, localPorts, record.name)) return ERROR_ALREADY_EXISTS;
    AddTcpPort(hive, print, record);
    return ERROR_SUCCESS;
  });
}

DWORD PortAddress(const std::u16string& port, LPBYTE output, DWORD outputSize, DWORD& needed) {
  std::u16string address;
  const DWORD error = ReadStore([&](const Key& print) -> DWORD {
    const Key* tcp = FindTcpPort(print, port);
    if (!tcp) return ERROR_NOT_SUPPORTED;
    // Copied into the outer string because `print` is only there during the step.
    address = ReadTcpPort(*tcp).Address();
    return ERROR_SUCCESS;
  });
  if (error) return error;
  needed = static_cast<DWORD>((address.size() + 1) * 2);
  if (!output || outputSize < needed) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(output, address.c_str(), needed);
  return ERROR_SUCCESS;
}

}  // namespace

// TRUE means the request reached this channel, not that it worked: the outcome is in `*status`.
// FALSE is kept for a bad handle or missing arguments, with the reason in the last error.
BOOL XcvDataW(HANDLE xcv, LPCWSTR dataName, const BYTE* input, DWORD inputSize, LPBYTE output, DWORD outputSize,
              LPDWORD needed, LPDWORD status) {
  auto handle = FindHandle(xcv);
  if (!handle) return FALSE;
  if (!dataName || !needed || !status ||
      (handle->kind != HandleKind::XcvMonitor && handle->kind != HandleKind::XcvPort)) {
    // The wrong kind of handle is reported ahead of a null argument when both apply.
    SetLastError(handle->kind == HandleKind::XcvMonitor || handle->kind == HandleKind::XcvPort ? ERROR_INVALID_PARAMETER
                                                                                               : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *needed = 0;
  const std::u16string command(dataName);
  const bool administer = handle->access & SERVER_ACCESS_ADMINISTER;
  // Both flags are false for a port handle, so the add and delete commands answer only on a
  // monitor handle.
  const bool local = handle->kind == HandleKind::XcvMonitor && SameName(handle->name, kLocalMonitor);
  const bool tcp = handle->kind == HandleKind::XcvMonitor && SameName(handle->name, kTcpMonitor);
  // Stays the answer for any pairing not matched below, such as "IPAddress" on a monitor handle.
  // Commands are compared exactly, monitor names without regard to case.
  DWORD answer = ERROR_NOT_SUPPORTED;
  // Rights are tested ahead of the commands themselves, so a handle opened without administer
  // access never gets its input parsed or the store changed.
  if ((local || tcp) && (command == u"AddPort" || command == u"DeletePort") && !administer) {
    answer = ERROR_ACCESS_DENIED;
  } else if (local && command == u"AddPort") {
    answer = AddLocalPort(InputText(input, inputSize));
  } else if (local && command == u"DeletePort") {
    answer = DeleteLocalPort(InputText(input, inputSize));
  } else if (tcp && command == u"AddPort") {
    answer = AddStandardPort(input, inputSize);
  } else if (handle->kind == HandleKind::XcvPort && command == u"IPAddress") {
    answer = PortAddress(handle->name, output, outputSize, *needed);
  }
  *status = answer;
  return TRUE;
}

}  // namespace platform
