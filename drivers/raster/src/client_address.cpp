/*
 * Finds the machine a print job was sent from. GetClientPCIPAddress completes the printer name,
 * opens the printer through OpenPrinterByRealName and reads the machine name from the job's
 * record. The real name can only be asked of an open printer, so a printer may be opened twice.
 * When the job yields no name, the buffer gets this machine's own address instead, and the return
 * value tells the two cases apart.
 */
#include "client_address.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host_address.h"
#include "platform/registry.h"
#include "tavpjlkit/tavpjlkit.h"

namespace qx71xpgd {

namespace {

// The job's machine name without its leading backslashes; empty when it does not fit in `chars`.
std::u16string JobMachineName(HANDLE printer, DWORD jobId, std::size_t chars) {
  DWORD needed = 0;
  // The first call only asks for the size; the record's strings lie in the same buffer, so the
  // name is copied out before the buffer goes.
  GetJobW(printer, jobId, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer, jobId, 2, buffer.data(), needed, &needed)) return {};
  const WCHAR* machine = reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->pMachineName;
  std::u16string name = machine != nullptr ? machine : u"";
  if (name.starts_with(u"\\\\")) name.erase(0, 2);
  // Strictly less, to leave room for the terminator in the caller's buffer.
  return name.size() < chars ? name : std::u16string();
}

}  // namespace

// The caller closes the returned handle. An empty real name means the first handle is kept; if the
// real name does not open, the given name is tried once more.
HANDLE OpenPrinterByRealName(const std::u16string& name) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.c_str(), &printer, &all)) return nullptr;
  const std::u16string real = GetPrinterRealName(printer);
  if (real.empty()) return printer;
  ClosePrinter(printer);
  printer = nullptr;
  if (OpenPrinterW(real.c_str(), &printer, &all)) return printer;
  return OpenPrinterW(name.c_str(), &printer, &all) ? printer : nullptr;
}

std::u16string GetPrinterRealName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // A printer without a server name has no other name to look up, and the empty result makes the
  // caller stay with the name it used.
  if (info->pPrinterName == nullptr || info->pServerName == nullptr || info->pServerName[0] == 0) return {};
  const std::u16string server = info->pServerName;
  // A server given as an IPv4 address after its two backslashes keeps the printer name the spooler
  // reports; for others the name comes from the printer's stored data.
  if (server.starts_with(u"\\\\") && server.size() > 2 && server[2] != u'\\' && ChkIPv4W(server.c_str() + 2))
    return info->pPrinterName;
  WCHAR name[261] = {};
  DWORD type = 0;
  // One character less than the buffer is offered, so the zeroed last one always ends the string.
  if (GetPrinterDataW(printer, u"PrinterName_DrvPrinterEvent", &type, reinterpret_cast<LPBYTE>(name),
                      sizeof name - sizeof(WCHAR), &needed) != 0 ||
      type != REG_SZ)
    return {};
  return name;
}

BOOL GetClientPCIPAddress(const WCHAR* printerName, DWORD jobId, WCHAR* address, std::size_t chars) {
  if (address == nullptr || chars == 0) return FALSE;
  std::memset(address, 0, chars * sizeof(WCHAR));
  std::u16string name = printerName != nullptr ? printerName : u"";
  // A local name such as "P" becomes "\\COMPUTER\P"; if the computer name cannot be read, the name
  // is used as given.
  if (!name.starts_with(u"\\\\")) {
    WCHAR computer[256] = {};
    DWORD size = 256;
    if (GetComputerNameW(computer, &size)) name = u"\\\\" + std::u16string(computer) + u"\\" + name;
  }
  std::u16string machine;
  if (HANDLE printer = OpenPrinterByRealName(name)) {
    machine = JobMachineName(printer, jobId, chars);
    ClosePrinter(printer);
  }
  if (!machine.empty()) {
    std::memcpy(address, machine.data(), machine.size() * sizeof(WCHAR));
    return TRUE;
  }
  WCHAR own[64] = {};
  // The copy is cut to the smaller of the two buffers less one character, which keeps the
  // terminator from the memset. The result is still FALSE, as the address is not the job's.
  if (GetIPAdddressW(own))
    std::memcpy(address, own, (std::min<std::size_t>(chars, std::size(own)) - 1) * sizeof(WCHAR));
  return FALSE;
}

}  // namespace qx71xpgd
