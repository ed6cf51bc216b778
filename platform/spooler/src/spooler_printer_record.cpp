#include "spooler_printer_record.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"

namespace platform::spooler {
namespace {

// The smallest DEVMODE of any Windows version and the largest this spooler keeps.
constexpr std::size_t kMinDevmode = 64;
constexpr std::size_t kMaxDevmodeSize = 1024;

}  // namespace

bool IsValidPrinterName(std::u16string_view name) {
  return IsValidName(name, kMaxPrinterName) && name.find(u',') == std::u16string_view::npos;
}

const Key* FindPrinter(const Key& print, std::u16string_view name) {
  const Key* printers = Child(print, kPrintersKey);
  return printers && !name.empty() ? Child(*printers, name) : nullptr;
}

Key* FindPrinter(Key& print, std::u16string_view name) {
  Key* printers = Child(print, kPrintersKey);
  return printers && !name.empty() ? Child(*printers, name) : nullptr;
}

PrinterRecord ReadPrinter(const Key& printer) {
  PrinterRecord record;
  record.name = GetStringOr(printer, u"Name", printer.name);
  record.share = GetStringOr(printer, u"Share Name");
  record.port = GetStringOr(printer, u"Port");
  record.driver = GetStringOr(printer, u"Printer Driver");
  record.comment = GetStringOr(printer, u"Description");
  record.location = GetStringOr(printer, u"Location");
  record.datatype = GetStringOr(printer, u"Datatype", u"RAW");
  record.printProcessor = GetStringOr(printer, u"Print Processor", u"WinPrint");
  record.parameters = GetStringOr(printer, u"Parameters");
  record.sepFile = GetStringOr(printer, u"Separator File");
  record.attributes = GetDwordOr(printer, u"Attributes", PRINTER_ATTRIBUTE_LOCAL);
  record.status = GetDwordOr(printer, u"Status", 0);
  record.priority = GetDwordOr(printer, u"Priority", 1);
  record.defaultPriority = GetDwordOr(printer, u"Default Priority", 0);
  record.startTime = GetDwordOr(printer, u"StartTime", 0);
  record.untilTime = GetDwordOr(printer, u"UntilTime", 0);
  if (const auto* devmode = printer.FindValue(u"Default DevMode")) {
    DEVMODEW head{};
    if (devmode->data.size() >= kMinDevmode) {
      std::memcpy(&head, devmode->data.data(), std::min(devmode->data.size(), sizeof head));
      if (std::size_t(head.dmSize) + head.dmDriverExtra == devmode->data.size()) record.devmode = devmode->data;
    }
  }
  return record;
}

void WritePrinter(Key& printer, const PrinterRecord& record) {
  SetString(printer, u"Name", record.name);
  SetString(printer, u"Share Name", record.share);
  SetString(printer, u"Port", record.port);
  SetString(printer, u"Printer Driver", record.driver);
  SetString(printer, u"Description", record.comment);
  SetString(printer, u"Location", record.location);
  SetString(printer, u"Datatype", record.datatype);
  SetString(printer, u"Print Processor", record.printProcessor);
  SetString(printer, u"Parameters", record.parameters);
  SetString(printer, u"Separator File", record.sepFile);
  SetDword(printer, u"Attributes", record.attributes);
  SetDword(printer, u"Status", record.status);
  SetDword(printer, u"Priority", record.priority);
  SetDword(printer, u"Default Priority", record.defaultPriority);
  SetDword(printer, u"StartTime", record.startTime);
  SetDword(printer, u"UntilTime", record.untilTime);
  if (record.devmode.empty())
    RemoveValue(printer, u"Default DevMode");
  else
    SetValue(printer, u"Default DevMode", 3, record.devmode);
}

bool CopyDevmode(const DEVMODEW* devmode, std::string& bytes) {
  if (!devmode) return false;
  const std::size_t size = devmode->dmSize;
  if (size < kMinDevmode || size > kMaxDevmodeSize) return false;
  bytes.assign(reinterpret_cast<const char*>(devmode), size + devmode->dmDriverExtra);
  return true;
}

DWORD FromInfo2(const PRINTER_INFO_2W& info, PrinterRecord& record) {
  record.name = Text(info.pPrinterName);
  record.share = Text(info.pShareName);
  record.port = Text(info.pPortName);
  record.driver = Text(info.pDriverName);
  record.comment = Text(info.pComment);
  record.location = Text(info.pLocation);
  record.datatype = info.pDatatype && *info.pDatatype ? Text(info.pDatatype) : u"RAW";
  record.printProcessor = info.pPrintProcessor && *info.pPrintProcessor ? Text(info.pPrintProcessor) : u"WinPrint";
  record.parameters = Text(info.pParameters);
  record.sepFile = Text(info.pSepFile);
  // Every printer of this spooler is a local one.
  record.attributes = (info.Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
  record.priority = info.Priority ? info.Priority : 1;
  record.defaultPriority = info.DefaultPriority;
  record.startTime = info.StartTime;
  record.untilTime = info.UntilTime;
  if (info.pDevMode && !CopyDevmode(info.pDevMode, record.devmode)) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

std::vector<const Key*> Printers(const Key& print) {
  std::vector<const Key*> printers;
  if (const Key* all = Child(print, kPrintersKey))
    for (const auto& printer : all->subkeys) printers.push_back(printer.get());
  return printers;
}

}  // namespace platform::spooler
