/*
 * Builds the message texts of the tool's exceptions. Each constructor formats its own details, and
 * the base constructor then puts the source file, line and exception family in front. Callers
 * normally throw through QELPORTWRIGHT_THROW, which appends the file and line arguments. The
 * classes, not the texts, decide the exit code.
 */
#include "portwright_exceptions.h"

#include "platform/format.h"
#include "platform/text.h"

namespace QelPortwright {
namespace {

std::string Ansi(const std::u16string& text) { return platform::WideToAnsi(text); }

std::string Text(const char* kind, const std::string& message, const char* file, unsigned line) {
  return platform::Format("%s(%u):%s exception:%s", file, line, kind, message.c_str());
}

// The format must hold exactly two %s, host first. The converted strings are temporaries that live
// until Format returns, so their c_str pointers stay valid during the call.
std::string HostPrinter(const char* format, const std::u16string& host, const std::u16string& printer) {
  return platform::Format(format, Ansi(host).c_str(), Ansi(printer).c_str());
}

}  // namespace

exception::exception(const std::string& message, const char* file, unsigned line)
    : std::domain_error(Text("QelPortwright", message, file, line)) {}

add_port_failure::add_port_failure(const std::u16string& host, const std::u16string& printer, const char* file,
                                   unsigned line)
    : exception(HostPrinter("add port failed.:host(%s)printer(%s)", host, printer), file, line) {}

duplicate_port::duplicate_port(const std::u16string& host, const std::u16string& printer, const char* file,
                               unsigned line)
    : exception(HostPrinter("attempt to add duplicate port.:host(%s)printer(%s)", host, printer), file, line) {}

open_port_monitor_failure::open_port_monitor_failure(const std::u16string& host, const std::u16string& printer,
                                                     const char* file, unsigned line)
    : exception(HostPrinter("open standard tcp/ip port monitor server failed.:host(%s)printer(%s)", host, printer),
                file, line) {}

invalid_argument::invalid_argument(const char* file, unsigned line) : exception("invalid argument", file, line) {}

namespace PortConfig {

duplicate_port_config::duplicate_port_config(const std::u16string& printer, const char* file, unsigned line)
    : exception(platform::Format("dublicate port config.:printer(%s)", Ansi(printer).c_str()), file, line) {}

invalid_port_config::invalid_port_config(const std::u16string& printer, const char* file, unsigned line)
    : exception(platform::Format("invalid port config.:printer(%s)", Ansi(printer).c_str()), file, line) {}

// Here file is the ini path shown in the message, while file_name is the source file that raised
// it.
missing_config_ini_file::missing_config_ini_file(const std::u16string& file, const char* file_name, unsigned line)
    : exception(platform::Format("missing config ini file.:file(%s)", Ansi(file).c_str()), file_name, line) {}

}  // namespace PortConfig
}  // namespace QelPortwright

namespace Orrin {

// Derives straight from std::domain_error, so a handler for QelPortwright::exception does not
// catch it. Text sits in an unnamed namespace and can be used here only because this constructor
// is in the same source file.
exception::exception(const std::string& message, const char* file, unsigned line)
    : std::domain_error(QelPortwright::Text("Orrin", message, file, line)) {}

}  // namespace Orrin
