#include "spooler_config_module.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/driver_file.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "spooler_printer_record.h"

namespace platform::spooler {
namespace {

// A DEVMODE, public and private part, takes at most two 16-bit sizes.
constexpr LONG kMaxDevmodeBytes = 2 * 0xFFFF;

// The queue's configuration module, with a handle of the spooler's own on the queue.
class QueueModule {
 public:
  explicit QueueModule(const std::u16string& printer) : name_(printer) {
    if (OpenPrinterW(name_.c_str(), &handle_, nullptr)) module_ = DriverFile::ConfigurationOf(handle_);
  }
  ~QueueModule() {
    if (handle_) ClosePrinter(handle_);
  }
  QueueModule(const QueueModule&) = delete;
  QueueModule& operator=(const QueueModule&) = delete;

  template <class Function>
  Function Entry(const char* name) const {
    return module_ ? module_.Bind<Function>(name) : nullptr;
  }
  HANDLE Handle() const { return handle_; }
  LPWSTR Name() { return name_.data(); }

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
  DriverFile module_;
};

// A DEVMODE's bytes in an aligned buffer the module may write to.
std::vector<BYTE> Buffer(const std::string& bytes) { return std::vector<BYTE>(bytes.begin(), bytes.end()); }

DEVMODEW* AsDevmode(std::vector<BYTE>& buffer) {
  return buffer.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(buffer.data());
}

// The DEVMODE a module wrote into `buffer`, when its sizes are sound and within the buffer.
std::optional<std::string> Written(const std::vector<BYTE>& buffer) {
  DEVMODEW head{};
  if (buffer.size() < sizeof head) return std::nullopt;
  std::memcpy(&head, buffer.data(), sizeof head);
  std::string bytes;
  if (std::size_t(head.dmSize) + head.dmDriverExtra > buffer.size() ||
      !CopyDevmode(reinterpret_cast<const DEVMODEW*>(buffer.data()), bytes))
    return std::nullopt;
  return bytes;
}

// Set on a thread while a module converts: its own reads of a queue at level 2 (say, for its
// driver's name) get the stored record only, instead of asking the module again without end.
thread_local bool converting = false;

class Converting {
 public:
  Converting() : outer_(std::exchange(converting, true)) {}
  ~Converting() { converting = outer_; }
  Converting(const Converting&) = delete;
  Converting& operator=(const Converting&) = delete;

 private:
  bool outer_;
};

std::optional<std::string> DriverDefault(QueueModule& queue) {
  const auto convert = queue.Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (convert == nullptr) return std::nullopt;
  LONG needed = 0;
  convert(queue.Name(), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT);
  if (needed < LONG(sizeof(DEVMODEW)) || needed > kMaxDevmodeBytes) return std::nullopt;
  std::vector<BYTE> out(static_cast<std::size_t>(needed));
  LONG size = needed;
  if (!convert(queue.Name(), nullptr, AsDevmode(out), &size, CDM_DRIVER_DEFAULT)) return std::nullopt;
  return Written(out);
}

bool SameForm(const std::string& a, const std::string& b) {
  DEVMODEW x{}, y{};
  std::memcpy(&x, a.data(), std::min(a.size(), sizeof x));
  std::memcpy(&y, b.data(), std::min(b.size(), sizeof y));
  return x.dmSpecVersion == y.dmSpecVersion && x.dmDriverVersion == y.dmDriverVersion && x.dmSize == y.dmSize &&
         x.dmDriverExtra == y.dmDriverExtra;
}

}  // namespace

bool PrinterEvent(const std::u16string& printer, INT event, LPARAM parameter) {
  QueueModule queue(printer);
  const auto notify = queue.Entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  return notify == nullptr || notify(queue.Name(), event, 0, parameter);
}

std::optional<std::string> DriverDefaultDevmode(const std::u16string& printer) {
  if (converting) return std::nullopt;
  const Converting guard;
  QueueModule queue(printer);
  return DriverDefault(queue);
}

std::optional<std::string> ConvertedDevmode(const std::u16string& printer, const std::string& devmode) {
  if (converting) return std::nullopt;
  const Converting guard;
  QueueModule queue(printer);
  const std::optional<std::string> form = DriverDefault(queue);
  if (!form || SameForm(*form, devmode)) return std::nullopt;
  const auto convert = queue.Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  std::vector<BYTE> in = Buffer(devmode), out = Buffer(*form);
  LONG size = static_cast<LONG>(out.size());
  if (!convert(queue.Name(), AsDevmode(in), AsDevmode(out), &size, CDM_CONVERT)) return std::nullopt;
  return Written(out);
}

bool QueryPrint(const std::u16string& printer, const std::string& devmode) {
  QueueModule queue(printer);
  const auto query = queue.Entry<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  if (query == nullptr) return true;
  std::vector<BYTE> bytes = Buffer(devmode);
  WCHAR message[256] = {};
  DEVQUERYPRINT_INFO info{sizeof info, 1, queue.Handle(), AsDevmode(bytes), message, 256, 0};
  return query(&info);
}

}  // namespace platform::spooler
