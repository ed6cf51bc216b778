// devicesim: plays the multifunction device on loopback for tests and the demo.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "devicesim/discovery.h"
#include "devicesim/host_job_receiver.h"
#include "devicesim/protocols.h"
#include "devicesim/simulator.h"
#include "devicesim/state_file.h"
#include "options.h"
#include "platform/atomic_file.h"

namespace {

// Standard input reaching its end counts as a stop request.
void StopWhenStdinCloses() {
  std::thread([] {
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    kill(getpid(), SIGTERM);
  }).detach();
}

int Run(const devicesim::ProgramOptions& options, const sigset_t& stopSignals) {
  devicesim::Simulator simulator(options.simulator);
  if (!options.stateFile.empty()) simulator.Apply(devicesim::LoadStateFile(options.stateFile));
  if (!options.jobsFolder.empty()) {
    devicesim::AttachHostJobReceiver(simulator, options.jobsFolder);
    devicesim::KeepCoverPagePictures(simulator.Routes(), options.jobsFolder);
  }
  simulator.Start();
  if (!options.certificateFile.empty()) {
    if (const std::error_code error =
            platform::WriteFileAtomically(options.certificateFile, simulator.CertificatePem())) {
      std::cerr << "devicesim: cannot write " << options.certificateFile.string() << ": " << error.message() << "\n";
      return 1;
    }
  }
  // The search agent's probe is answered on the device's address.
  devicesim::DiscoveryResponder discovery(simulator.GetDevice(),
                                          devicesim::DiscoveryOptions{simulator.Address(), options.discoveryPort,
                                                                      simulator.HttpPort(), simulator.HttpsPort()});
  discovery.Start();
  // One line per port, then "ready": a reader that waits for "ready" has every port.
  std::cout << "http " << simulator.Address() << " " << simulator.HttpPort() << "\n"
            << "https " << simulator.Address() << " " << simulator.HttpsPort() << "\n"
            << "raw " << simulator.Address() << " " << simulator.RawPortNumber() << "\n"
            << "discovery " << simulator.Address() << " " << discovery.Port() << "\n";
  if (!simulator.Usb().Path().empty()) std::cout << "usb " << simulator.Usb().Path() << "\n";
  std::cout << "ready" << std::endl;
  if (options.exitOnStdinClose) StopWhenStdinCloses();
  int received = 0;
  sigwait(&stopSignals, &received);
  discovery.Stop();
  simulator.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  devicesim::ProgramOptions options;
  std::string error;
  if (!devicesim::ParseProgramOptions({argv + 1, argv + argc}, options, error)) {
    std::cerr << "devicesim: " << error << "\n" << devicesim::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << devicesim::kUsage;
    return 0;
  }
  // Every thread blocks the stop signals; the main thread takes them with sigwait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    return Run(options, stopSignals);
  } catch (const std::exception& failure) {
    std::cerr << "devicesim: " << failure.what() << "\n";
    return 1;
  }
}
