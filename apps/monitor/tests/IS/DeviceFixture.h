#pragma once

// The simulated device with one user, and the entry's device and user that the client is made
// from.
#include <string>

#include "HTTP/Net.h"
#include "IS/Errors.h"
#include "IS/InformationServer.h"
#include "devicesim_testing/simulator_fixture.h"

namespace Watchpost::IS::testing {

inline const Watchpost::HTTP::Timeout kTimeout{5000, 0, 5000, 5000};
inline const std::string kUser = "alice";
inline const std::string kPassword = "pw-alice";

class DeviceFixture : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override;

  MonitoredEntry::MFP Device(bool ssl = false) const;
  static MonitoredEntry::User EntryUser(const std::u16string& password = u"pw-alice");
  InformationServer Client(bool ssl = false) const { return InformationServer::Create(Device(ssl)); }
  // The logged requests of a path, which the test expects exactly `count` of.
  std::vector<devicesim::LoggedRequest> Requests(const std::string& path, std::size_t count);
};

// The name of the most derived class of the HTTP::Error family that `call` throws, "none" when
// it returns, "other" for anything else.
std::string ThrownClass(const std::function<void()>& call);

}  // namespace Watchpost::IS::testing
