#include "devicesim/simulator.h"

#include "devicesim/fax_login.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>

#include <cstring>
#include <stdexcept>

#include "certificate.h"
#include "devicesim/protocols.h"
#include "dispatcher.h"
#include "http_listener.h"
#include "stop_signal.h"

namespace devicesim {

struct Simulator::Running {
  Running(Simulator& simulator, Certificate cert)
      : certificate(std::move(cert)),
        dispatcher(simulator.routes_, simulator.device_, simulator.options_.requestLimits),
        services{dispatcher,
                 simulator.faults_,
                 simulator.log_,
                 stop,
                 simulator.options_.maxBodyBytes,
                 simulator.options_.httpLimits},
        http(services, nullptr),
        https(services, &certificate) {}

  // Order matters: members are built top down, and services refers to the dispatcher and stop,
  // while https points at the certificate.
  Certificate certificate;
  StopSignal stop;
  Dispatcher dispatcher;
  ListenerServices services;
  HttpListener http;
  HttpListener https;
};

bool IsLoopbackAddress(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
}

Simulator::Simulator(SimulatorOptions options) : options_(std::move(options)), log_(options_.logLimits) {
  RegisterBuiltInProtocols(routes_);
  rawPort_.AddJobHandler([this](const ReceivedJob& job) { HoldFaxJob(device_, job); });
  device_.Update([&](DeviceState& state) { state.identity.ipAddress = options_.address; });
}

Simulator::~Simulator() { Stop(); }

void Simulator::Start() {
  if (running_) throw std::logic_error("the simulator is already started");
  if (!IsLoopbackAddress(options_.address))
    throw std::runtime_error("\"" + options_.address + "\" is not a numeric loopback address");
  // A client that disconnects early must not end the process when an answer is written.
  signal(SIGPIPE, SIG_IGN);

  auto running = std::make_unique<Running>(*this, Certificate::Generate(options_.address));
  // Every TCP port is bound before one starts serving, so a taken port throws first.
  httpPort_ = running->http.Bind(options_.address, options_.httpPort);
  httpsPort_ = running->https.Bind(options_.address, options_.httpsPort);
  rawPort_.Bind(options_.address, options_.rawPort);
  certificatePem_ = running->certificate.Pem();
  running->http.Start();
  running->https.Start();
  rawPort_.Start();
  if (!options_.usbSocketPath.empty()) usbPort_.Start(options_.usbSocketPath);
  running_ = std::move(running);
}

void Simulator::Stop() {
  if (!running_) return;
  // Raised before the listeners stop, so that an answer still waiting out a delay ends early.
  running_->stop.Raise();
  running_->http.Stop();
  running_->https.Stop();
  rawPort_.Stop();
  usbPort_.Stop();
  running_.reset();
}

void Simulator::Apply(const SimulatorSetup& setup) {
  DeviceState state = setup.state;
  if (state.identity.ipAddress.empty()) state.identity.ipAddress = options_.address;
  device_.Replace(std::move(state));
  // Faults set earlier for other paths are not cleared here.
  for (const auto& [path, fault] : setup.faults) faults_.Set(path, fault);
}

}  // namespace devicesim
