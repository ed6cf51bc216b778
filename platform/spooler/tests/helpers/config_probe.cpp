// The recording configuration module of the spooler's tests (config_probe.h).
#include "config_probe.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/driver_file.h"
#include "platform/error.h"
#include "platform/printer_interface.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi/printer_gdi.h"

namespace {

// 220 + 16 = 236 bytes. A LONG, so it compares directly with the signed *size in
// DrvConvertDevMode; DrvDocumentPropertySheets casts it for its unsigned cbOut.
constexpr LONG kDevmodeBytes = sizeof(DEVMODEW) + kProbeExtra;

// Adds one entry to the registry log by reading the text, extending it and writing it back:
// "convert" for queue P adds "convert P;". Without a queue name the work ends there. Failures to
// open the key or the printer are silent, so a test sees them as a missing entry, not as a failed
// driver call.
void Append(std::u16string_view entry, std::u16string_view queue = {}) {
  const std::u16string line = std::u16string(entry) + (queue.empty() ? u"" : u" " + std::u16string(queue)) + u";";
  platform::RegistryKey key;
  std::u16string log;
  if (key.Create(HKEY_LOCAL_MACHINE, kProbeKey) != ERROR_SUCCESS) return;
  key.ReadString(u"Log", log);
  key.WriteString(u"Log", log + line);
  if (queue.empty()) return;
  // The queue's own record, written through the spooler as a driver writes its printer data.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  // A string_view need not end in a zero, and OpenPrinterW needs a terminated name, hence the
  // copy.
  const std::u16string name(queue);
  if (!OpenPrinterW(name.c_str(), &printer, &all)) return;
  WCHAR calls[1024] = {};
  DWORD type = 0, needed = 0;
  // The read is offered 2046 of the 2048 bytes, so the last character stays zero and the
  // conversion to a string below ends inside the buffer.
  GetPrinterDataW(printer, u"ProbeCalls", &type, reinterpret_cast<LPBYTE>(calls), sizeof calls - 2, &needed);
  const std::u16string updated = std::u16string(calls) + line;
  // The size counts bytes with the terminator: "devq P;" is 7 characters, so (7 + 1) * 2 = 16.
  SetPrinterDataW(printer, u"ProbeCalls", REG_SZ, reinterpret_cast<const BYTE*>(updated.c_str()),
                  static_cast<DWORD>((updated.size() + 1) * 2));
  ClosePrinter(printer);
}

// Reads the queue at level 2, as a driver does for its driver's name while it converts.
void ReadQueue(LPCWSTR queue) {
  // These calls go back into the spooler while it waits for this module's answer. Their results
  // are dropped; what counts is that the nested calls return.
  HANDLE printer = nullptr;
  if (!OpenPrinterW(queue, &printer, nullptr)) return;
  DWORD needed = 0;
  // The first call passes no buffer and just learns the size that the second one needs.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  GetPrinterW(printer, 2, info.data(), needed, &needed);
  ClosePrinter(printer);
}

// Reads the key anew on each call, so a test can change a setting while the module stays loaded.
// An absent key gives 0, which means off.
DWORD Setting(LPCWSTR name) {
  platform::RegistryKey key;
  DWORD value = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, kProbeKey) == ERROR_SUCCESS) key.ReadDword(name, value);
  return value;
}

// Needs a buffer of kDevmodeBytes at `devmode`; the callers check that size first.
void FillDefault(DEVMODEW* devmode, std::u16string_view queue) {
  std::memset(devmode, 0, kDevmodeBytes);
  // Copies at most CCHDEVICENAME - 1 = 31 characters. The memset above has already put the
  // terminating zero after them, so it must come first.
  std::copy_n(queue.begin(), std::min<std::size_t>(queue.size(), CCHDEVICENAME - 1), devmode->dmDeviceName);
  devmode->dmSpecVersion = 0x401;
  devmode->dmDriverVersion = kProbeVersion;
  devmode->dmSize = sizeof(DEVMODEW);
  devmode->dmDriverExtra = kProbeExtra;
  // Announces just the three members set below; a reader of dmFields ignores the others.
  devmode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  devmode->dmOrientation = 1;
  devmode->dmPaperSize = 9;
  devmode->dmCopies = 1;
  // The private bytes start right after the public structure, at offset dmSize.
  std::memset(reinterpret_cast<BYTE*>(devmode) + sizeof(DEVMODEW), kProbeFill, kProbeExtra);
}

// Copies `in` into `out`, keeping out's versions and sizes: the public part up to the smaller
// size, the private part up to the smaller one.
void CopyInto(const DEVMODEW* in, DEVMODEW* out) {
  // Taken before the copy, which overwrites out's header with in's. From here on `kept` is the one
  // record of out's own layout.
  const DEVMODEW kept = *out;
  // With in->dmSize 188 and out's 220, 188 bytes are copied and the last 32 public bytes of out
  // keep their values.
  std::memcpy(out, in, std::min(in->dmSize, kept.dmSize));
  // Each private part lies behind its own public part: in that example it is read at offset 188
  // and written at 220. Using one offset for both would mix public and private bytes.
  std::memcpy(reinterpret_cast<BYTE*>(out) + kept.dmSize, reinterpret_cast<const BYTE*>(in) + in->dmSize,
              std::min(in->dmDriverExtra, kept.dmDriverExtra));
  out->dmSpecVersion = kept.dmSpecVersion;
  out->dmDriverVersion = kept.dmDriverVersion;
  out->dmSize = kept.dmSize;
  out->dmDriverExtra = kept.dmDriverExtra;
}

}  // namespace

SUITE_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Any reason other than process attach is logged as "detach". There is no queue here, so the
  // entry goes to the registry log alone.
  Append(reason == DLL_PROCESS_ATTACH ? u"attach" : u"detach");
  return TRUE;
}

SUITE_EXPORT BOOL DrvPrinterEvent(LPWSTR printer, INT event, DWORD, LPARAM parameter) {
  std::u16string entry = u"event " + platform::Utf8ToWide(std::to_string(event));
  if (event == PRINTER_EVENT_ATTRIBUTES_CHANGED) {
    // The parameter is read as this structure for the attributes event alone. A change from 0 to
    // 64 puts "0>64" between the event code and the queue's name.
    const auto* change = reinterpret_cast<const PRINTER_EVENT_ATTRIBUTES_INFO*>(parameter);
    entry += platform::Utf8ToWide(" " + std::to_string(change->dwOldAttributes) + ">" +
                                  std::to_string(change->dwNewAttributes));
  }
  Append(entry, printer);
  // The entry is already written, so a refused initialize shows in the log too.
  if (event == PRINTER_EVENT_INITIALIZE && Setting(u"RefuseInitialize")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

SUITE_EXPORT BOOL DrvConvertDevMode(LPWSTR printer, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (mode == CDM_DRIVER_DEFAULT) {
    // A null or short buffer is a size query: 235 bytes are refused and *size becomes 236. It
    // returns before Append, which keeps the log to defaults really filled.
    if (out == nullptr || *size < kDevmodeBytes) {
      *size = kDevmodeBytes;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    Append(u"default", printer);
    ReadQueue(printer);
    FillDefault(out, printer);
    *size = kDevmodeBytes;
    return TRUE;
  }
  if (mode == CDM_CONVERT) {
    // Logged ahead of the checks, so unlike a default, a refused conversion leaves an entry.
    Append(u"convert", printer);
    // The caller must have filled in out's dmSize and dmDriverExtra: they set the target layout
    // and the space that *size has to cover.
    if (in == nullptr || out == nullptr || *size < LONG(out->dmSize) + out->dmDriverExtra) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    CopyInto(in, out);
    *size = out->dmSize + out->dmDriverExtra;
    return TRUE;
  }
  return FALSE;
}

SUITE_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info) {
  DWORD needed = 0;
  // The answer starts as yes, so a queue without "Answer" data may print.
  DWORD answer = 1, type = 0;
  // The queue's name from the handle the spooler passes.
  GetPrinterW(info->hPrinter, 4, nullptr, 0, &needed);
  // Level 4 is enough for the name. If the read fails, the queue stays empty and the entry goes to
  // the registry log alone.
  std::vector<BYTE> record(needed);
  std::u16string queue;
  if (GetPrinterW(info->hPrinter, 4, record.data(), needed, &needed))
    queue = reinterpret_cast<const PRINTER_INFO_4W*>(record.data())->pPrinterName;
  Append(u"devq", queue);
  GetPrinterDataW(info->hPrinter, u"Answer", &type, reinterpret_cast<LPBYTE>(&answer), sizeof answer, &needed);
  if (answer) return TRUE;
  const std::u16string_view message = kProbeRefusal;
  // Counts the terminator: 17 characters need 18. It is set even when the text does not fit, so
  // the caller learns the size to offer.
  info->cchNeeded = static_cast<DWORD>(message.size() + 1);
  // A buffer of 17 is too small, as the zero needs the 18th place; it is then left untouched
  // instead of getting a cut text.
  if (info->pszErrorStr && info->cchErrorStr > message.size()) {
    std::copy(message.begin(), message.end(), info->pszErrorStr);
    info->pszErrorStr[message.size()] = u'\0';
  }
  return FALSE;
}

SUITE_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* sheet, LPARAM parameter) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(parameter);
  // Handles just the call without a property sheet; the others get -1 and no log entry.
  if (sheet != nullptr || header == nullptr) return -1;
  Append(u"sheets " + platform::Utf8ToWide(std::to_string(header->fMode)), header->pszPrinterName);
  // A size query: 236 is answered both in cbOut and as the return value, and no DEVMODE is
  // written.
  if (header->fMode == 0 || header->pdmOut == nullptr) {
    header->cbOut = kDevmodeBytes;
    return kDevmodeBytes;
  }
  if (header->cbOut < DWORD(kDevmodeBytes)) return -1;
  FillDefault(header->pdmOut, header->pszPrinterName);
  const DEVMODEW* in = header->pdmIn;
  // Starts from the defaults and takes over orientation and copies where in's dmFields flags them.
  // Paper size and private bytes from the input are not carried over.
  if ((header->fMode & DM_IN_BUFFER) && in != nullptr) {
    if (in->dmFields & DM_ORIENTATION) header->pdmOut->dmOrientation = in->dmOrientation;
    if (in->dmFields & DM_COPIES) header->pdmOut->dmCopies = in->dmCopies;
  }
  return 1;
}

SUITE_EXPORT DWORD DrvDeviceCapabilities(HANDLE, LPWSTR device, WORD capability, PVOID, DEVMODEW*) {
  Append(u"caps", device);
  // Capabilities other than DC_COPIES answer 0, and the output buffer is not written.
  return capability == DC_COPIES ? kProbeCopies : 0;
}

// The signatures the spooler and the engine call.
static_assert(std::is_same_v<decltype(&DrvPrinterEvent), PFN_DrvPrinterEvent>);
// A changed parameter or return type stops the build here, instead of a call through a pointer of
// the wrong type at run time.
static_assert(std::is_same_v<decltype(&DrvConvertDevMode), PFN_DrvConvertDevMode>);
static_assert(std::is_same_v<decltype(&DevQueryPrintEx), PFN_DevQueryPrintEx>);
static_assert(std::is_same_v<decltype(&DrvDocumentPropertySheets), PFN_DrvDocumentPropertySheets>);
static_assert(std::is_same_v<decltype(&DrvDeviceCapabilities), PFN_DrvDeviceCapabilities>);
static_assert(std::is_same_v<decltype(&DllMain), PFN_DllMain>);
