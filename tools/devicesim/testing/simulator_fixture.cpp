/*
 * Starts a simulator before each test and stops it afterwards, and builds the URLs and the
 * certificate file a client needs to reach it.
 */
#include "devicesim_testing/simulator_fixture.h"

#include "platform/atomic_file.h"
#include "platform_testing/fresh_root.h"

namespace devicesim::testing {
namespace {

std::string Url(const char* scheme, const std::string& address, std::uint16_t port, const std::string& path) {
  // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" becomes
  // "[::1]".
  const std::string host = address.find(':') == std::string::npos ? address : "[" + address + "]";
  return std::string(scheme) + "://" + host + ":" + std::to_string(port) + path;
}

}  // namespace

void SimulatorFixture::SetUp() {
  simulator_ = std::make_unique<Simulator>(Options());
  Configure(*simulator_);
  simulator_->Start();
}

void SimulatorFixture::TearDown() {
  // The pointer is still null when SetUp failed before the simulator was constructed.
  if (simulator_) simulator_->Stop();
  simulator_.reset();
}

std::string SimulatorFixture::HttpUrl(const std::string& path) const {
  return Url("http", simulator_->Address(), simulator_->HttpPort(), path);
}

std::string SimulatorFixture::HttpsUrl(const std::string& path) const {
  return Url("https", simulator_->Address(), simulator_->HttpsPort(), path);
}

std::filesystem::path SimulatorFixture::CertificateFile() {
  // Written on the first call only. GoogleTest makes a new fixture object for each test, so a path
  // is not carried over to the next one.
  if (certificateFile_.empty()) {
    certificateFile_ = platform_testing::CurrentRoot() / "devicesim-certificate.pem";
    const std::error_code error = platform::WriteFileAtomically(certificateFile_, simulator_->CertificatePem());
    EXPECT_FALSE(error) << error.message();
  }
  return certificateFile_;
}

}  // namespace devicesim::testing
