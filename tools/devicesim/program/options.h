/*
 * Holds what the command line can set, with the defaults that apply when an option is absent. The
 * simulator's own options are nested so that they can be handed on whole, while the rest steer the
 * program around it. Parsing overwrites only the fields whose options are given.
 */
#pragma once

// The command line of the devicesim program.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devicesim/simulator.h"

namespace devicesim {

// The defaults are typed out by hand, so a change to one in ProgramOptions or SimulatorOptions
// must be repeated in this text.
inline constexpr const char* kUsage =
    "usage: devicesim [options]\n"
    "  --address ADDR            loopback address to listen on (default 127.0.0.1)\n"
    "  --http-port N             HTTP port (default 0: an ephemeral one)\n"
    "  --https-port N            HTTPS port (default 0: an ephemeral one)\n"
    "  --raw-port N              RAW print port (default 9100; 0: an ephemeral one)\n"
    "  --discovery-port N        UDP port answering the device search's probe on ADDR\n"
    "                            (default 61000, the search's port; 0: an ephemeral one)\n"
    "  --state FILE              load the device state and faults from FILE\n"
    "  --save-certificate FILE   write the HTTPS certificate (PEM) to FILE\n"
    "  --usb-socket PATH         serve the USB channel on a Unix socket at PATH\n"
    "  --jobs-folder DIR         keep host-rendered jobs from the RAW port in DIR, decoded\n"
    "                            (job-N.prn, job-N.txt and job-N-page-P.png), and each\n"
    "                            uploaded cover page as coverpage-SLOT.png\n"
    "  --exit-on-stdin-close     also stop when standard input closes\n"
    "  --help                    show this text\n"
    "Prints \"http ADDR PORT\", \"https ADDR PORT\", \"raw ADDR PORT\", \"discovery ADDR PORT\",\n"
    "\"usb PATH\" (with --usb-socket) and \"ready\", one line each, then serves until SIGINT or\n"
    "SIGTERM.\n";

struct ProgramOptions {
  // SimulatorOptions itself starts with rawPort 0, an ephemeral port; the lambda changes only that
  // default, and "--raw-port 0" brings the ephemeral one back.
  SimulatorOptions simulator = [] {
    SimulatorOptions options;
    options.rawPort = 9100;  // a device's RAW port
    return options;
  }();
  std::uint16_t discoveryPort = 61000;  // the device search's default port
  // An empty path means the option was not given, and the step that uses it is skipped.
  std::filesystem::path stateFile;
  std::filesystem::path certificateFile;
  std::filesystem::path jobsFolder;
  bool exitOnStdinClose = false;
  bool help = false;
};

// False with `error` for an unknown option, a missing value or a bad port.
bool ParseProgramOptions(const std::vector<std::string>& arguments, ProgramOptions& options, std::string& error);

}  // namespace devicesim
