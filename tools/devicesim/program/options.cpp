/*
 * Turns the command line into a ProgramOptions, walking the arguments once from left to right.
 * Flags are settled first, then the option's name is checked, and only then is the next argument
 * taken as its value. Parsing stops at the first error, so options read before it stay set in the
 * caller's struct.
 */
#include "options.h"

#include <charconv>

namespace devicesim {
namespace {

bool ParsePort(const std::string& text, std::uint16_t& port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or leading blank for an unsigned value and stops at the first
  // non-digit, so "80x" fails the end check and "70000" the range check; port then keeps its old
  // value.
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

bool ParseProgramOptions(const std::vector<std::string>& arguments, ProgramOptions& options, std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help") {
      options.help = true;
      continue;
    }
    if (option == "--exit-on-stdin-close") {
      options.exitOnStdinClose = true;
      continue;
    }
    const bool takesValue = option == "--address" || option == "--http-port" || option == "--https-port" ||
                            option == "--raw-port" || option == "--discovery-port" || option == "--state" ||
                            option == "--save-certificate" || option == "--jobs-folder" || option == "--usb-socket";
    if (!takesValue) {
      error = "unknown option " + option;
      return false;
    }
    if (i + 1 == arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    // The value is taken whatever it looks like: "--state --help" names a state file "--help".
    const std::string& value = arguments[++i];
    if (option == "--address") {
      options.simulator.address = value;
    } else if (option == "--http-port" || option == "--https-port" || option == "--raw-port" ||
               option == "--discovery-port") {
      auto& port = option == "--http-port"    ? options.simulator.httpPort
                   : option == "--https-port" ? options.simulator.httpsPort
                   : option == "--raw-port"   ? options.simulator.rawPort
                                              : options.discoveryPort;
      if (!ParsePort(value, port)) {
        error = option + " needs a port number from 0 to 65535";
        return false;
      }
    } else if (option == "--state") {
      options.stateFile = value;
    } else if (option == "--usb-socket") {
      options.simulator.usbSocketPath = value;
    } else if (option == "--jobs-folder") {
      options.jobsFolder = value;
    } else {
      // Only --save-certificate is left here; a new name in takesValue needs its own branch above,
      // or it would set this path.
      options.certificateFile = value;
    }
  }
  return true;
}

}  // namespace devicesim
