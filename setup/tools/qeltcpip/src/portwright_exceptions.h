#pragma once

// The port tool's exceptions. Every failure of a run is one of these; the entry point turns each
// class into its exit code. Texts are narrow (ANSI code page); wide values are converted before
// formatting. Nothing prints or logs them.
#include <stdexcept>
#include <string>

namespace QelPortwright {

// "<file>(<line>):QelPortwright exception:<message>"
class exception : public std::domain_error {
 public:
  exception(const std::string& message, const char* file, unsigned line);
};

class add_port_failure : public exception {
 public:
  add_port_failure(const std::u16string& host, const std::u16string& printer, const char* file, unsigned line);
};

class duplicate_port : public exception {
 public:
  duplicate_port(const std::u16string& host, const std::u16string& printer, const char* file, unsigned line);
};

class open_port_monitor_failure : public exception {
 public:
  open_port_monitor_failure(const std::u16string& host, const std::u16string& printer, const char* file, unsigned line);
};

class invalid_argument : public exception {
 public:
  invalid_argument(const char* file, unsigned line);
};

namespace PortConfig {

class duplicate_port_config : public exception {
 public:
  duplicate_port_config(const std::u16string& printer, const char* file, unsigned line);
};

class invalid_port_config : public exception {
 public:
  invalid_port_config(const std::u16string& printer, const char* file, unsigned line);
};

class missing_config_ini_file : public exception {
 public:
  missing_config_ini_file(const std::u16string& file, const char* file_name, unsigned line);
};

}  // namespace PortConfig
}  // namespace QelPortwright

namespace Orrin {

// "<file>(<line>):Orrin exception:<message>"
class exception : public std::domain_error {
 public:
  exception(const std::string& message, const char* file, unsigned line);
};

}  // namespace Orrin

// Raises `type` with its arguments and the place it was raised.
#define QELPORTWRIGHT_THROW(type, ...) throw type(__VA_ARGS__ __VA_OPT__(, ) __FILE__, __LINE__)
