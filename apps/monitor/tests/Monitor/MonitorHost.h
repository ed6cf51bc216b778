#pragma once

// The host of the monitor's core in the tests, until the program exists: the simulated device
// (127.0.0.1, user alice), settings of milliseconds, the process-wide signal receiver on an
// ephemeral port that the devices get as LISTENPORT, the recording notice stand-in, and the core
// itself, run as the program's main frame runs it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MonitoredEntry/EntryManager.h"
#include "Monitor/Core.h"
#include "RecordingPresenter.h"
#include "devicesim_testing/simulator_fixture.h"

namespace Watchpost::Monitor::testing {

inline const std::string kUser = "alice";
inline const std::string kPassword = "pw-alice";
inline const std::string kDisplayName = "Alice Able";

// The process-wide receiver, bound once to an ephemeral port, which becomes the listen port.
EventSignalReceiver& TestReceiver();

// Polls `condition` until it holds, for at most 30 s (a guard against hanging, not a timing check).
bool Eventually(const std::function<bool()>& condition);

class MonitorHost : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads data.dat and starts a new core; stops the running one first.
  void StartCore();
  void StopCore();
  void RestartCore();  // stop, save, a new core that loads what was saved
  Core& GetCore() { return *core_; }
  MonitoredEntry::EntryManager& Entries() { return core_->GetEntryManager(); }

  MonitoredEntry::EntryProperty Property(const std::u16string& host, std::uint16_t port, bool ssl = false,
                                         const std::u16string& password = u"pw-alice") const;
  ID AddEntry(const MonitoredEntry::EntryProperty& property);
  void ChangeEntry(const ID& id, const std::function<void(MonitoredEntry::EntryProperty&)>& change);
  MonitoredEntry::Entry GetEntry(const ID& id);
  // Waits until the entry's (SubscribeState, CommunicationError) is the pair.
  bool WaitForState(const ID& id, std::int32_t state, std::int32_t error);
  std::size_t Count(const std::string& path) { return Log().ForPath(path).size(); }

  MachineEvent::testing::RecordingPresenter presenter_;

 private:
  std::unique_ptr<Core> core_;
};

inline constexpr const char* kSubscribePath = "/cgi-bin/SubscribeToFeed.cgi";
inline constexpr const char* kUnsubscribePath = "/cgi-bin/UnSubscribeToFeed.cgi";
inline constexpr const char* kFeedPath = "/rss/feed.xml";

}  // namespace Watchpost::Monitor::testing
