/*
 * Carries one run from command line to added port and maps its outcome to an exit code. Options
 * are parsed first, then the host is checked, the settings are loaded and a model is chosen. The
 * port monitor is opened last, so bad input or settings end the run before the spooler is touched.
 * Failures travel as exceptions up to Run.
 */
#include "qeltcpip_run.h"

#include <boost/program_options.hpp>
#include <exception>
#include <optional>

#include "host_checks.h"
#include "port_config.h"
#include "platform/text.h"

namespace po = boost::program_options;

namespace QelPortwright {
namespace {

constexpr char16_t kGenericPrinter[] = u"Generic Printer";

po::variables_map QelTCPIPCommandLine(const std::vector<std::string>& arguments) {
  po::options_description options("option", 80);
  options.add_options()                                                   //
      ("ip4", po::value<std::string>(), "IP address v4")                  //
      ("name,n", po::value<std::string>(), "host name or net BIOS name")  //
      ("rom,r", po::value<std::string>(), "rom version");
  po::variables_map values;
  try {
    po::store(po::command_line_parser(arguments).options(options).run(), values);
    po::notify(values);
  } catch (const po::error&) {
    // Parser errors, such as an unknown option or a missing value, become the tool's own type so
    // that Run can give them the invalid argument code.
    QELPORTWRIGHT_THROW(invalid_argument);
  }
  return values;
}

std::optional<std::string> Value(const po::variables_map& values, const char* name) {
  if (!values.count(name)) return std::nullopt;
  return values[name].as<std::string>();
}

int RunOrThrow(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder) {
  const po::variables_map values = QelTCPIPCommandLine(arguments);
  std::u16string settingsPath = platform::Utf8ToWide((programFolder / PortwrightIni).string());
  settingsPath = Orrin::full_path(settingsPath).first;

  // The name option wins over ip4, which is then not checked. With neither, the host is empty and
  // is_host refuses it.
  const std::string host = Value(values, "name").value_or(Value(values, "ip4").value_or(""));
  const std::u16string wideHost = platform::AnsiToWide(host);
  if (!is_host(wideHost)) QELPORTWRIGHT_THROW(invalid_argument);

  std::u16string model;
  if (const auto rom = Value(values, "rom")) model = model_key(platform::AnsiToWide(*rom));

  PortConfig::manager_factory_with_ini_file factory(settingsPath);
  const std::shared_ptr<PortConfig::manager> settings = factory.create();
  // Without a rom option, or with a rom too short for a key, model is empty and the generic
  // section is used. If that section is absent too, port_setting raises invalid_port_config.
  if (!settings->has_config(model)) model = kGenericPrinter;
  const PortConfig::config setting = settings->port_setting(model, wideHost);
  const standard_tcpip_server server;
  add_port(setting, server);
  return kExitAdded;
}

}  // namespace

std::u16string model_key(const std::u16string& rom) {
  std::u16string key;
  for (char16_t c : rom)
    if (c != u' ') key += c;
  // Spaces go first, then the last six characters: "ABC 123 010203" becomes "ABC123010203" and
  // then "ABC123". Six characters or fewer leave an empty key; the test keeps the unsigned
  // subtraction from wrapping.
  key.resize(key.size() > 6 ? key.size() - 6 : 0);
  return key;
}

int Run(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder) {
  try {
    return RunOrThrow(arguments, programFolder);
  } catch (const add_port_failure&) {
    return kExitAddPortFailure;
  } catch (const duplicate_port&) {
    return kExitDuplicatePort;
  } catch (const PortConfig::duplicate_port_config&) {
    return kExitDuplicatePortConfig;
  } catch (const invalid_argument&) {
    return kExitInvalidArgument;
  } catch (const PortConfig::invalid_port_config&) {
    return kExitInvalidPortConfig;
  } catch (const PortConfig::missing_config_ini_file&) {
    return kExitMissingConfigIniFile;
  } catch (const open_port_monitor_failure&) {
    return kExitOpenPortMonitorFailure;
  } catch (...) {
    // Catches the rest, including Orrin::exception from full_path and standard library errors, so
    // no exception leaves Run.
    return kExitOther;
  }
}

}  // namespace QelPortwright
