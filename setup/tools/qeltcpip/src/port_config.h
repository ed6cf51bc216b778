#pragma once

// The port settings of the port tool: the per-model settings file (portwright.ini beside the
// program), read and checked into a map of settings, one setting completed from the host, the
// PORT_DATA_1 record made from it, and the Standard TCP/IP port monitor that adds the port.
#include <map>
#include <memory>
#include <string>

#include "orrin.h"
#include "platform/spooler.h"

namespace QelPortwright {
namespace PortConfig {

// One port setting; every text is wide.
struct config {
  std::u16string port_name;
  DWORD port_number = 0;
  std::u16string protocol;
  std::u16string ip_address;
  std::u16string host_address;
  std::u16string double_spool;
  std::u16string lpr_queue;
  std::u16string snmp_community;
  std::u16string snmp_enabled;
  DWORD snmp_dev_index = 0;
};

// Whether a setting holds together (protocol, SNMP, queue, names and addresses).
bool is_valid(const config& setting);

// The settings by section name, in code-unit order; lookups ignore case and take the first match.
class manager {
 public:
  // Raises duplicate_port_config for a name already present (same case).
  void insert(const std::u16string& name, const config& setting);
  bool has_config(const std::u16string& model) const;
  // The model's setting completed from `host`; raises invalid_port_config with the model key.
  config port_setting(const std::u16string& model, const std::u16string& host) const;

 private:
  const config* find(const std::u16string& model) const;
  std::map<std::u16string, config> configs_;
};

class manager_factory {
 public:
  virtual ~manager_factory();
  virtual std::shared_ptr<manager> create() = 0;
};

class manager_factory_with_ini_file : public manager_factory {
 public:
  // Raises missing_config_ini_file when no file exists at `path`.
  explicit manager_factory_with_ini_file(const std::u16string& path);
  // Reads the whole file; raises invalid_port_config or duplicate_port_config with the section.
  std::shared_ptr<manager> create() override;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

// The Standard TCP/IP port monitor's version 1 record made from a setting.
class port_data {
 public:
  explicit port_data(const config& setting);
  const PORT_DATA_1& record() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace PortConfig

// The opened Standard TCP/IP port monitor; closed with the last copy. Raises
// open_port_monitor_failure when it does not open.
class standard_tcpip_server {
 public:
  standard_tcpip_server();
  HANDLE handle() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

// Adds the port; raises duplicate_port or add_port_failure with the host address and port name.
void add_port(const PortConfig::config& setting, const standard_tcpip_server& server);

}  // namespace QelPortwright
