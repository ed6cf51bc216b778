// Printers: open, close, get, set, add, delete and enumerate.
#include <algorithm>
#include <cstring>

#include "platform/account.h"
#include "platform/error.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_buffer.h"
#include "spooler_config_module.h"
#include "spooler_default_printer.h"
#include "spooler_drivers.h"
#include "spooler_handles.h"
#include "spooler_jobs.h"
#include "spooler_ports.h"
#include "spooler_printer_record.h"

namespace platform {
namespace {

using namespace spooler;

constexpr std::u16string_view kXcvMonitor = u",XcvMonitor ";
constexpr std::u16string_view kXcvPort = u",XcvPort ";

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The queue's administrators: the SIDs of its record's "Administrators" value, the creator's when
// the spooler added it.
constexpr std::u16string_view kAdministrators = u"Administrators";

// Whether the running account administers the queue. A record from before the list existed names
// none and leaves every user its administrator; the local system account always is one.
bool AdministersPrinter(const Key& printer) {
  if (!printer.FindValue(kAdministrators)) return true;
  const std::string account = CurrentAccountSid();
  if (account == kLocalSystemSid) return true;
  const std::u16string sid(account.begin(), account.end());
  const auto sids = GetMultiString(printer, kAdministrators);
  return std::ranges::any_of(sids, [&](const std::u16string& named) { return SameName(named, sid); });
}

// Generic rights map onto the printer's own. A printer's administrators may have every right, other
// users only printing; a right asked for beyond that refuses the open, MAXIMUM_ALLOWED takes what
// there is.
bool GrantedAccess(const PRINTER_DEFAULTSW* defaults, HandleKind kind, bool administrator, ACCESS_MASK& granted) {
  ACCESS_MASK asked = defaults ? defaults->DesiredAccess : 0;
  const ACCESS_MASK all = kind == HandleKind::Server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  const ACCESS_MASK use = kind == HandleKind::Server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  const ACCESS_MASK allowed = administrator ? all : use | READ_CONTROL;
  if (asked == 0) {
    granted = use;
    return true;
  }
  const bool maximum = asked & MAXIMUM_ALLOWED;
  if (asked & (GENERIC_ALL | MAXIMUM_ALLOWED)) asked |= all;
  if (asked & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) asked |= use | READ_CONTROL;
  asked &= ~(GENERIC_ALL | MAXIMUM_ALLOWED | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
  if (maximum) asked &= allowed | ~all;
  granted = asked;
  return (asked & all & ~allowed) == 0;
}

// Splits "\\server\rest" into a check of the server and the rest.
bool StripServer(std::u16string_view& name) {
  if (!name.starts_with(u"\\\\")) return true;
  const std::size_t end = std::min(name.find(u'\\', 2), name.size());
  const std::u16string server(name.substr(0, end));
  if (!IsLocalServer(server.c_str())) return false;
  name.remove_prefix(std::min(end + 1, name.size()));
  return true;
}

bool SupportedDatatype(std::u16string_view datatype) {
  return datatype.empty() || SameName(datatype.substr(0, 3), u"RAW");
}

// Checks a record about to be stored: name, port and driver (one of the host's own environment).
DWORD CheckRecord(const Key& print, const Key& localPorts, const PrinterRecord& record,
                  std::u16string_view environment) {
  if (!IsValidPrinterName(record.name)) return ERROR_INVALID_PRINTER_NAME;
  if (!PortExists(print, localPorts, record.port)) return ERROR_UNKNOWN_PORT;
  if (!FindDriver(print, environment, record.driver)) return ERROR_UNKNOWN_PRINTER_DRIVER;
  if (!SupportedDatatype(record.datatype)) return ERROR_INVALID_DATATYPE;
  return ERROR_SUCCESS;
}

struct PrinterView {
  PrinterRecord record;
  DWORD jobs = 0;
};

PrinterView ViewOf(const Key& print, const Key& printer) {
  PrinterView view{ReadPrinter(printer), 0};
  view.jobs = static_cast<DWORD>(JobsOf(print, view.record.name).size());
  return view;
}

// Replaces the printer's stored DEVMODE when it is still `expected` (a caller may have stored
// another meanwhile).
void ReplaceDevmode(const std::u16string& name, const std::string& expected, const std::string& replacement) {
  WriteStore([&](Hive&, Key& print) -> DWORD {
    Key* printer = FindPrinter(print, name);
    if (!printer) return ERROR_INVALID_PRINTER_NAME;
    PrinterRecord record = ReadPrinter(*printer);
    if (record.devmode != expected) return ERROR_SUCCESS;
    record.devmode = replacement;
    WritePrinter(*printer, record);
    return ERROR_SUCCESS;
  });
}

// A queue read at level 2 without a default DEVMODE gets its driver's, which is stored.
void FillDefaultDevmode(PrinterView& view) {
  if (!view.record.devmode.empty()) return;
  if (auto devmode = DriverDefaultDevmode(view.record.name)) {
    ReplaceDevmode(view.record.name, {}, *devmode);
    view.record.devmode = std::move(*devmode);
  }
}

// A DEVMODE just stored in another size or version than the driver's is stored in the driver's.
void ConformStoredDevmode(const std::u16string& name) {
  std::string stored;
  ReadStore([&](const Key& print) -> DWORD {
    if (const Key* printer = FindPrinter(print, name)) stored = ReadPrinter(*printer).devmode;
    return ERROR_SUCCESS;
  });
  if (stored.empty()) return;
  if (const auto converted = ConvertedDevmode(name, stored)) ReplaceDevmode(name, stored, *converted);
}

// Takes a queue out of the store with its jobs.
DWORD RemovePrinter(const std::u16string& name) {
  std::vector<DWORD> jobs;
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* printers = Child(print, kPrintersKey);
    if (!printers || !FindPrinter(print, name)) return ERROR_INVALID_PRINTER_NAME;
    jobs = RemoveJobsOf(hive, print, name);
    RemoveChild(hive, *printers, name);
    return ERROR_SUCCESS;
  });
  if (!error) RemoveSpoolFiles(jobs);
  return error;
}

std::size_t RecordSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(PRINTER_INFO_1W);
    case 2:
      return sizeof(PRINTER_INFO_2W);
    case 4:
      return sizeof(PRINTER_INFO_4W);
    case 5:
      return sizeof(PRINTER_INFO_5W);
  }
  return 0;
}

void FillPrinter(RecordWriter& out, std::size_t index, DWORD level, const PrinterView& view) {
  const PrinterRecord& r = view.record;
  switch (level) {
    case 1: {
      PRINTER_INFO_1W info{};
      info.Flags = PRINTER_ENUM_ICON8;
      info.pDescription = out.String(r.name + u"," + r.driver + u"," + r.location);
      info.pName = out.String(r.name);
      info.pComment = out.String(r.comment);
      out.Put(index, info);
      break;
    }
    case 2: {
      PRINTER_INFO_2W info{};
      info.pPrinterName = out.String(r.name);
      info.pShareName = out.String(r.share);
      info.pPortName = out.String(r.port);
      info.pDriverName = out.String(r.driver);
      info.pComment = out.String(r.comment);
      info.pLocation = out.String(r.location);
      info.pDevMode = r.devmode.empty() ? nullptr : static_cast<DEVMODEW*>(out.Bytes(r.devmode));
      info.pSepFile = out.String(r.sepFile);
      info.pPrintProcessor = out.String(r.printProcessor);
      info.pDatatype = out.String(r.datatype);
      info.pParameters = out.String(r.parameters);
      info.Attributes = r.attributes;
      info.Priority = r.priority;
      info.DefaultPriority = r.defaultPriority;
      info.StartTime = r.startTime;
      info.UntilTime = r.untilTime;
      info.Status = r.status;
      info.cJobs = view.jobs;
      out.Put(index, info);
      break;
    }
    case 4:
      out.Put(index, PRINTER_INFO_4W{out.String(r.name), nullptr, r.attributes});
      break;
    case 5: {
      PRINTER_INFO_5W info{};
      info.pPrinterName = out.String(r.name);
      info.pPortName = out.String(r.port);
      info.Attributes = r.attributes;
      info.DeviceNotSelectedTimeout = 15000;
      info.TransmissionRetryTimeout = 45000;
      out.Put(index, info);
      break;
    }
  }
}

DWORD SetPrinterInfo2(PrinterHandle& handle, const PRINTER_INFO_2W& info) {
  PrinterRecord update;
  const std::u16string current = NameOf(handle);
  const std::u16string environment = NativeEnvironment();
  std::u16string stored;
  DWORD oldAttributes = 0;
  const DWORD error = WritePorts([&](Hive& hive, Key& print, Key& localPorts) -> DWORD {
    Key* printer = FindPrinter(print, current);
    if (!printer) return ERROR_INVALID_PRINTER_NAME;
    const PrinterRecord old = ReadPrinter(*printer);
    oldAttributes = old.attributes;
    update.devmode = old.devmode;
    update.status = old.status;
    if (const DWORD bad = FromInfo2(info, update)) return bad;
    if (const DWORD bad = CheckRecord(print, localPorts, update, environment)) return bad;
    if (!SameName(update.name, old.name)) {
      if (FindPrinter(print, update.name)) return ERROR_PRINTER_ALREADY_EXISTS;
      Key* printers = Child(print, kPrintersKey);
      Key& renamed = hive.AddSubkey(*printers, update.name, 0);
      CopyKey(hive, *printer, renamed);
      RemoveChild(hive, *printers, old.name);
      RenameJobsPrinter(print, old.name, update.name);
      printer = &renamed;
    }
    WritePrinter(*printer, update);
    stored = printer->name;
    return ERROR_SUCCESS;
  });
  if (error) return error;
  {
    std::lock_guard lock(handle.mutex);
    handle.name = stored;
  }
  if (info.pDevMode) ConformStoredDevmode(stored);
  if (update.attributes != oldAttributes) {
    PRINTER_EVENT_ATTRIBUTES_INFO change{sizeof change, oldAttributes, update.attributes};
    PrinterEvent(stored, PRINTER_EVENT_ATTRIBUTES_CHANGED, reinterpret_cast<LPARAM>(&change));
  }
  return ERROR_SUCCESS;
}

DWORD ControlPrinter(PrinterHandle& handle, DWORD command) {
  const std::u16string name = NameOf(handle);
  std::vector<DWORD> purged;
  const DWORD error = WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* printer = FindPrinter(print, name);
    if (!printer) return ERROR_INVALID_PRINTER_NAME;
    const DWORD status = GetDwordOr(*printer, u"Status", 0);
    switch (command) {
      case PRINTER_CONTROL_PAUSE:
        SetDword(*printer, u"Status", status | PRINTER_STATUS_PAUSED);
        break;
      case PRINTER_CONTROL_RESUME:
        SetDword(*printer, u"Status", status & ~PRINTER_STATUS_PAUSED);
        break;
      case PRINTER_CONTROL_PURGE:
        purged = RemoveJobsOf(hive, print, name);
        break;
      default:
        return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
  });
  if (error) return error;
  RemoveSpoolFiles(purged);
  if (command == PRINTER_CONTROL_RESUME) DespoolWaitingJobs(name);
  return ERROR_SUCCESS;
}

}  // namespace

BOOL OpenPrinterW(LPCWSTR printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults) {
  if (!SpoolerRunning()) return FALSE;
  if (!printer) return Fail(ERROR_INVALID_PARAMETER);
  *printer = nullptr;
  const std::u16string full = Text(printerName);
  std::u16string_view rest = full;
  if (!StripServer(rest)) return Fail(ERROR_INVALID_PRINTER_NAME);

  auto handle = std::make_shared<PrinterHandle>();
  bool administrator = true;  // of the server and the port monitors: no list to ask
  if (rest.empty()) {
    handle->kind = HandleKind::Server;
  } else if (rest.starts_with(kXcvMonitor)) {
    handle->kind = HandleKind::XcvMonitor;
    handle->name = rest.substr(kXcvMonitor.size());
    if (!SameName(handle->name, kLocalMonitor) && !SameName(handle->name, kTcpMonitor))
      return Fail(ERROR_INVALID_PRINTER_NAME);
  } else if (rest.starts_with(kXcvPort)) {
    handle->kind = HandleKind::XcvPort;
    const std::u16string port(rest.substr(kXcvPort.size()));
    const DWORD error = ReadPorts([&](const Key& print, const Key& localPorts) -> DWORD {
      if (const Key* tcp = FindTcpPort(print, port)) {
        handle->name = tcp->name;
        return ERROR_SUCCESS;
      }
      const auto local = FindLocalPort(localPorts, port);
      if (!local) return ERROR_INVALID_PRINTER_NAME;
      handle->name = *local;
      return ERROR_SUCCESS;
    });
    if (error) return Fail(error);
  } else {
    handle->kind = HandleKind::Printer;
    if (defaults && defaults->pDatatype && !SupportedDatatype(defaults->pDatatype)) return Fail(ERROR_INVALID_DATATYPE);
    const std::u16string name(rest);
    const DWORD error = ReadStore([&](const Key& print) -> DWORD {
      const Key* key = IsValidPrinterName(name) ? FindPrinter(print, name) : nullptr;
      if (!key) return ERROR_INVALID_PRINTER_NAME;
      handle->name = key->name;
      administrator = AdministersPrinter(*key);
      return ERROR_SUCCESS;
    });
    if (error) return Fail(error);
  }
  if (!GrantedAccess(defaults, handle->kind == HandleKind::Printer ? HandleKind::Printer : HandleKind::Server,
                     administrator, handle->access))
    return Fail(ERROR_ACCESS_DENIED);
  *printer = AddHandle(std::move(handle));
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  auto handle = RemoveHandle(printer);
  if (!handle) return FALSE;
  // A document still open is ended, as the application would have.
  std::lock_guard lock(handle->mutex);
  if (handle->job) EndOpenJob(*handle);
  return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return FALSE;
  if (!RecordSize(level)) return Fail(ERROR_INVALID_LEVEL);
  const std::u16string name = NameOf(*handle);
  PrinterView view;
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        const Key* key = FindPrinter(print, name);
        if (!key) return ERROR_INVALID_PRINTER_NAME;
        view = ViewOf(print, *key);
        return ERROR_SUCCESS;
      }))
    return Fail(error);
  if (level == 2) FillDefaultDevmode(view);
  return PackRecords(buffer, size, needed, RecordSize(level),
                     [&](RecordWriter& out) { FillPrinter(out, 0, level, view); });
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  auto handle = FindHandle(printer, HandleKind::Printer, PRINTER_ACCESS_ADMINISTER);
  if (!handle) return FALSE;
  DWORD error = ERROR_SUCCESS;
  if (level == 0) {
    error = info ? ERROR_INVALID_PARAMETER : ControlPrinter(*handle, command);
  } else if (level == 2) {
    if (!info || command != 0) return Fail(ERROR_INVALID_PARAMETER);
    PRINTER_INFO_2W in{};
    std::memcpy(&in, info, sizeof in);
    error = SetPrinterInfo2(*handle, in);
  } else {
    error = ERROR_INVALID_LEVEL;
  }
  return error ? Fail(error) : TRUE;
}

BOOL EnumPrintersW(DWORD flags, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
  if (!SpoolerRunning()) return FALSE;
  if (returned) *returned = 0;
  if (!RecordSize(level)) return Fail(ERROR_INVALID_LEVEL);
  const bool all = (flags & PRINTER_ENUM_LOCAL) || (flags & PRINTER_ENUM_NAME);
  if ((flags & PRINTER_ENUM_NAME) && !IsLocalServer(name)) return Fail(ERROR_INVALID_NAME);
  std::vector<PrinterView> views;
  if (const DWORD error = ReadStore([&](const Key& print) -> DWORD {
        for (const Key* printer : Printers(print)) {
          PrinterView view = ViewOf(print, *printer);
          const bool shared = view.record.attributes & PRINTER_ATTRIBUTE_SHARED;
          if (all || ((flags & PRINTER_ENUM_SHARED) && shared)) views.push_back(std::move(view));
        }
        return ERROR_SUCCESS;
      }))
    return Fail(error);
  if (level == 2)
    for (PrinterView& view : views) FillDefaultDevmode(view);
  const BOOL packed = PackRecords(buffer, size, needed, RecordSize(level) * views.size(), [&](RecordWriter& out) {
    for (std::size_t i = 0; i < views.size(); ++i) FillPrinter(out, i, level, views[i]);
  });
  if (packed && returned) *returned = static_cast<DWORD>(views.size());
  return packed;
}

HANDLE AddPrinterW(LPCWSTR serverName, DWORD level, LPBYTE info) {
  if (!SpoolerRunning()) return nullptr;
  if (!IsLocalServer(serverName)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (level != 2 || !info) {
    SetLastError(level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PRINTER_INFO_2W in{};
  std::memcpy(&in, info, sizeof in);
  PrinterRecord record;
  DWORD error = FromInfo2(in, record);
  std::u16string stored;
  if (!error) {
    const std::u16string environment = NativeEnvironment();
    error = WritePorts([&](Hive& hive, Key& print, Key& localPorts) -> DWORD {
      if (const DWORD bad = CheckRecord(print, localPorts, record, environment)) return bad;
      if (FindPrinter(print, record.name)) return ERROR_PRINTER_ALREADY_EXISTS;
      Key* printer = EnsurePath(hive, print, std::u16string(kPrintersKey) + u"\\" + record.name);
      if (!printer || !EnsurePath(hive, *printer, kPrinterDataKey)) return ERROR_INVALID_PRINTER_NAME;
      WritePrinter(*printer, record);
      const std::string creator = CurrentAccountSid();
      SetMultiString(*printer, kAdministrators, {std::u16string(creator.begin(), creator.end())});
      stored = printer->name;
      return ERROR_SUCCESS;
    });
  }
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  // The driver prepares the new queue; its refusal takes the queue out again.
  SetLastError(ERROR_SUCCESS);
  if (!PrinterEvent(stored, PRINTER_EVENT_INITIALIZE, 0)) {
    const DWORD refusal = GetLastError();
    RemovePrinter(stored);
    SetLastError(refusal ? refusal : ERROR_GEN_FAILURE);
    return nullptr;
  }
  if (in.pDevMode) ConformStoredDevmode(stored);
  auto handle = std::make_shared<PrinterHandle>();
  handle->kind = HandleKind::Printer;
  handle->name = stored;
  handle->access = PRINTER_ALL_ACCESS;
  return AddHandle(std::move(handle));
}

BOOL DeletePrinter(HANDLE printer) {
  auto handle = FindHandle(printer, HandleKind::Printer, DELETE);
  if (!handle) return FALSE;
  const std::u16string name = NameOf(*handle);
  // The driver clears its traces of the queue while the queue is still there.
  PrinterEvent(name, PRINTER_EVENT_DELETE, 0);
  if (const DWORD error = RemovePrinter(name)) return Fail(error);
  ForgetDefaultPrinter(name);
  return TRUE;
}

}  // namespace platform
