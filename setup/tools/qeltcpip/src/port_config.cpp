/*
 * Turns an ini file and a host into a printer port. The factory reads each section into a config,
 * checks it and stores it in a manager. The manager later copies the setting for a model, fills in
 * the host and checks it again, because names and addresses may still be empty after loading.
 * add_port then packs the result into a PORT_DATA_1 record and sends it through the opened
 * monitor, which must outlive the call.
 */
#include "port_config.h"

#include <cstring>
#include <filesystem>

#include "host_checks.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace QelPortwright {
namespace PortConfig {
namespace {

// Section whose port number, queue, spool, community and index values stand in for keys a model's
// section leaves out.
constexpr std::u16string_view kGenericDefault = u"DEFAULT";

bool IsYesNo(const std::u16string& text) { return text == u"Yes" || text == u"No"; }

DWORD ProfileInt(const std::u16string& file, const std::u16string& section, const char16_t* key, DWORD fallback) {
  return GetPrivateProfileIntW(section.c_str(), key, static_cast<INT>(fallback), file.c_str());
}

template <std::size_t N>
void CopyText(WCHAR (&member)[N], const std::u16string& text) {
  // Longer text is cut to leave room for the null: with N of 16, a text of 20 characters is stored
  // as 15. The length limits in is_valid are what reject overlong values beforehand.
  const std::size_t count = std::min(text.size(), N - 1);
  std::memcpy(member, text.data(), count * sizeof(WCHAR));
  member[count] = u'\0';
}

}  // namespace

// Comparisons are case-sensitive, so "raw" or "yes" fails. The community is checked only with SNMP
// on, and the queue and double spool only for LPR. Empty names and addresses pass, since a section
// need not know its host; port_setting demands them later.
bool is_valid(const config& setting) {
  if (setting.protocol != u"RAW" && setting.protocol != u"LPR") return false;
  if (!IsYesNo(setting.snmp_enabled)) return false;
  if (setting.snmp_enabled == u"Yes" &&
      !(is_identifier(setting.snmp_community, kQueueCharacters) && setting.snmp_community.size() < 33))
    return false;
  if (setting.protocol == u"LPR" && !(is_identifier(setting.lpr_queue, kQueueCharacters) &&
                                      setting.lpr_queue.size() < 33 && IsYesNo(setting.double_spool)))
    return false;
  if (!setting.port_name.empty() &&
      !(is_identifier(setting.port_name, kPortNameCharacters) && setting.port_name.size() < 64))
    return false;
  if (!setting.ip_address.empty() && !is_ip_address(setting.ip_address)) return false;
  if (!setting.host_address.empty() && !is_host(setting.host_address)) return false;
  return true;
}

void manager::insert(const std::u16string& name, const config& setting) {
  if (!configs_.emplace(name, setting).second) QELPORTWRIGHT_THROW(duplicate_port_config, name);
}

const config* manager::find(const std::u16string& model) const {
  // The map orders keys by case, so its own lookup cannot be used; a linear scan compares without
  // case. If both "ABC" and "abc" are stored, "ABC" sorts first and wins.
  for (const auto& [name, setting] : configs_)
    if (platform::CompareNoCase(name, model) == 0) return &setting;
  return nullptr;
}

bool manager::has_config(const std::u16string& model) const { return find(model) != nullptr; }

config manager::port_setting(const std::u16string& model, const std::u16string& host) const {
  const config* found = find(model);
  if (!found) QELPORTWRIGHT_THROW(invalid_port_config, model);
  // Works on a copy, so the stored setting stays as loaded and can serve another host.
  config setting = *found;
  const bool address = is_ip_address(host);
  if (setting.port_name.empty()) setting.port_name = address ? u"IP_" + host : host;
  if (address) setting.ip_address = host;
  setting.host_address = host;
  // The second check covers the values just filled in, and adds the rule that a numeric host needs
  // its IP address set too.
  if (!is_valid(setting) || setting.port_name.empty() || setting.host_address.empty() ||
      (is_ip_address(setting.host_address) && setting.ip_address.empty()))
    QELPORTWRIGHT_THROW(invalid_port_config, model);
  return setting;
}

manager_factory::~manager_factory() = default;

struct manager_factory_with_ini_file::impl {
  std::u16string path;
};

manager_factory_with_ini_file::manager_factory_with_ini_file(const std::u16string& path)
    : impl_(std::make_shared<impl>()) {
  std::error_code ec;
  // With the error code overload a failed lookup does not throw a filesystem error; it counts as a
  // missing file, as does a folder.
  if (!std::filesystem::is_regular_file(std::filesystem::path(platform::WideToUtf8(path)), ec))
    QELPORTWRIGHT_THROW(missing_config_ini_file, path);
  impl_->path = path;
}

std::shared_ptr<manager> manager_factory_with_ini_file::create() {
  const std::u16string& file = impl_->path;
  const std::u16string defaults(kGenericDefault);
  const DWORD defaultPort = ProfileInt(file, defaults, u"PORTNUMBER", 0);
  const std::u16string defaultDoubleSpool = Orrin::profile_string(file, defaults, u"DOUBLESPOOL", u"");
  const std::u16string defaultQueue = Orrin::profile_string(file, defaults, u"LPRQUEUE", u"");
  const std::u16string defaultCommunity = Orrin::profile_string(file, defaults, u"COMMUNITYNAME", u"");
  const DWORD defaultIndex = ProfileInt(file, defaults, u"SNMPDEVINDEX", 0);

  auto result = std::make_shared<manager>();
  // DEFAULT gets no special treatment here: if the file lists it as a section, it must pass
  // is_valid like the others.
  for (const std::u16string& section : Orrin::section_names(file)) {
    config setting;
    setting.port_name = Orrin::profile_string(file, section, u"NAME", u"");
    setting.protocol = Orrin::profile_string(file, section, u"PROTOCOL", u"");
    // Only the keys of the chosen protocol are read, so an LPR setting keeps port number 0 and a
    // RAW one has an empty queue.
    if (setting.protocol == u"RAW") {
      setting.port_number = ProfileInt(file, section, u"PORTNUMBER", defaultPort);
    } else if (setting.protocol == u"LPR") {
      setting.double_spool = Orrin::profile_string(file, section, u"DOUBLESPOOL", defaultDoubleSpool);
      setting.lpr_queue = Orrin::profile_string(file, section, u"LPRQUEUE", defaultQueue);
    }
    // SNMP and PROTOCOL have no fallback from DEFAULT. A section lacking either gets an empty text
    // and fails is_valid.
    setting.snmp_enabled = Orrin::profile_string(file, section, u"SNMP", u"");
    if (setting.snmp_enabled == u"Yes") {
      setting.snmp_community = Orrin::profile_string(file, section, u"COMMUNITYNAME", defaultCommunity);
      setting.snmp_dev_index = ProfileInt(file, section, u"SNMPDEVINDEX", defaultIndex);
    }
    // One bad section fails the whole load, even if the model wanted is another one.
    if (!is_valid(setting)) QELPORTWRIGHT_THROW(invalid_port_config, section);
    result->insert(section, setting);
  }
  return result;
}

struct port_data::impl {
  // Value initialization zeroes the record, so fields the constructor does not set reach the
  // monitor as 0.
  PORT_DATA_1 record{};
};

port_data::port_data(const config& setting) : impl_(std::make_shared<impl>()) {
  PORT_DATA_1& r = impl_->record;
  r.dwVersion = 1;
  r.cbSize = sizeof(PORT_DATA_1);
  CopyText(r.sztPortName, setting.port_name);
  r.dwPortNumber = setting.port_number;
  r.dwProtocol = setting.protocol == u"RAW" ? PROTOCOL_RAWTCP_TYPE : setting.protocol == u"LPR" ? PROTOCOL_LPR_TYPE : 0;
  CopyText(r.sztIPAddress, setting.ip_address);
  CopyText(r.sztHostAddress, setting.host_address);
  r.dwDoubleSpool = setting.double_spool == u"Yes" ? 1 : 0;
  CopyText(r.sztQueue, setting.lpr_queue);
  CopyText(r.sztSNMPCommunity, setting.snmp_community);
  r.dwSNMPEnabled = setting.snmp_enabled == u"Yes" ? 1 : 0;
  r.dwSNMPDevIndex = setting.snmp_dev_index;
}

const PORT_DATA_1& port_data::record() const { return impl_->record; }

}  // namespace PortConfig

namespace {
constexpr char16_t kMonitorName[] = u"Standard TCP/IP Port";
}

struct standard_tcpip_server::impl {
  Orrin::Memory::handle_holder holder;
};

standard_tcpip_server::standard_tcpip_server() : impl_(std::make_shared<impl>()) {
  const std::u16string name = std::u16string(u",XcvMonitor ") + kMonitorName;
  // Adding a port through the monitor needs administer access to the print server, so it is
  // requested at opening.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE monitor = nullptr;
  if (!OpenPrinterW(name.c_str(), &monitor, &defaults))
    QELPORTWRIGHT_THROW(open_port_monitor_failure, u"", kMonitorName);
  // Ownership passes to the holder only after a successful open; on failure there is nothing to
  // close.
  impl_->holder.set<HANDLE>(monitor, &ClosePrinter);
}

HANDLE standard_tcpip_server::handle() const { return impl_->holder.get(); }

void add_port(const PortConfig::config& setting, const standard_tcpip_server& server) {
  const PortConfig::port_data data(setting);
  DWORD needed = 0;
  DWORD status = 0;
  const BOOL called = XcvDataW(server.handle(), u"AddPort", reinterpret_cast<const BYTE*>(&data.record()),
                               sizeof(PORT_DATA_1), nullptr, 0, &needed, &status);
  // Two results count: the return value says whether the call reached the monitor, and status
  // holds the monitor's own answer. A call that returns true with a nonzero status has still
  // failed.
  if (called && status == 0) return;
  if (status == ERROR_ALREADY_EXISTS) QELPORTWRIGHT_THROW(duplicate_port, setting.host_address, setting.port_name);
  QELPORTWRIGHT_THROW(add_port_failure, setting.host_address, setting.port_name);
}

}  // namespace QelPortwright
