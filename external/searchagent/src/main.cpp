// The search agent: finds the devices that answer the discovery probe and writes them into the
// settings file the library named. Exit codes: 0 done, 2 no probe could be sent, 3 a bad command
// line, 4 the file could not be read or written.
#include <iostream>

#include "agent_options.h"
#include "probe.h"
#include "results_file.h"
#include "tavfhawk/findhawk_file.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<AgentOptions> options = ParseAgentOptions({argv + 1, argv + argc}, error);
  if (!options) {
    std::cerr << "tavfhawk: " << error << "\n"
              << "usage: tavfhawk /F\"<settings file>\" /P<search port> /T<seconds>\n";
    return findhawk::kAgentFailed;
  }
  AgentSettings settings;
  if (!ReadAgentSettings(options->file, settings, error)) {
    std::cerr << "tavfhawk: " << error << "\n";
    return findhawk::kAgentMemoryOrFile;
  }
  ProbeRequest request;
  request.addresses = settings.probeAddresses;
  request.port = options->port;
  request.timeout = std::chrono::seconds(options->timeout);
  request.sendTimeout = settings.sendTimeout;
  const ProbeResult result = RunProbe(request);
  for (const std::string& problem : result.problems) std::cerr << "tavfhawk: " << problem << "\n";
  if (!result.sent) return findhawk::kAgentCommunicationFailed;
  if (!WriteResults(options->file, result.devices, error)) {
    std::cerr << "tavfhawk: " << error << "\n";
    return findhawk::kAgentMemoryOrFile;
  }
  return findhawk::kAgentSuccess;
}
