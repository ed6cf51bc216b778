/*
 * Gives the monitor tests a running core with a simulated device and one event signal receiver
 * shared by the process. SetUp prepares the device's user and the settings but starts nothing; a
 * test adjusts intervals or faults first, then calls StartCore and adds entries. Entries are
 * changed through transactions and read as copies, and since the core works on its own threads,
 * tests poll with Eventually for the result.
 */
#include "MonitorHost.h"

#include <thread>

#include "IS/Config.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::Monitor::testing {

EventSignalReceiver& TestReceiver() {
  // The lambda runs on the first call only, with port 0 so that the system picks a free port.
  static EventSignalReceiver& receiver = []() -> EventSignalReceiver& {
    ConfigSnapshot::PORT = 0;
    return GetEventSignalReceiver();
  }();
  // Done on each call, so the setting names the port really in use even after a test has changed
  // it.
  ConfigSnapshot::PORT = receiver.GetPort();
  return receiver;
}

// Checks at least once and then every 5 ms, giving up after about 30 seconds. The condition runs
// on the calling thread without any lock, so it has to do its own locking.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void MonitorHost::SetUp() {
  SimulatorFixture::SetUp();
  GetDevice().Update([](devicesim::DeviceState& state) {
    state.users.push_back({kUser, kPassword, kDisplayName, "staff"});
  });
  IS::Config config;
  for (std::size_t record = 0; record < IS::Config::kRecordCount; ++record)
    config[static_cast<IS::Config::Record>(record)] = {3000, 0, 3000, 3000};
  IS::SetConfig(config);
  ConfigSnapshot::ENTRY_MAX = 250;
  ConfigSnapshot::REGULAR_CHECK_INTERVAL_MS_MIN = 1;
  // Ten minutes is far beyond the 30 seconds Eventually waits, so these timers do not fire during
  // a wait; a test that needs one sets it lower before StartCore.
  ConfigSnapshot::SUBSCRIBE_INTERVAL_MS = 600000;
  ConfigSnapshot::RETRY_SUBSCRIBE_INTERVAL_MS = 600000;
  ConfigSnapshot::MACHINE_MONITOR_INTERVAL_MS = 600000;
  ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS = 20000;
  TestReceiver();
}

void MonitorHost::TearDown() {
  // The core goes first, while the device it talks to is still there.
  StopCore();
  SimulatorFixture::TearDown();
}

void MonitorHost::StartCore() {
  StopCore();
  core_ = std::make_unique<Core>(presenter_, CoreOptions{std::chrono::milliseconds(20), std::chrono::milliseconds(1)},
                                 &TestReceiver());
  core_->LoadData();  // a first run has no data.dat: an empty entry manager
  core_->Start();
}

void MonitorHost::StopCore() {
  // Null until the first StartCore. The stopped core is kept, so its data can still be saved.
  if (core_) core_->Stop();
}

// Needs an earlier StartCore. Saving comes after stopping, so no monitor changes the entries
// meanwhile, and the old core is destroyed before the new one is built and loads the saved data.
void MonitorHost::RestartCore() {
  StopCore();
  core_->SaveData();
  core_.reset();
  StartCore();
}

MonitoredEntry::EntryProperty MonitorHost::Property(const std::u16string& host, std::uint16_t port, bool ssl,
                                                    const std::u16string& password) const {
  MonitoredEntry::EntryProperty property;
  property.SetMonitoring(true);
  // The names the device reports, so the machine monitor's writes change nothing.
  property.SetMFP(MonitoredEntry::MFP(u"Simulated MFP", host, port, HttpsPort(), ssl));
  property.SetUser(MonitoredEntry::User(u"Alice Able", u"alice", MonitoredEntry::Password(password)));
  // A check interval no test waits for: only a signal or a change wakes the monitor.
  property.SetConfig(MonitoredEntry::Config{25, 3600000, true, 10000, false, true});
  return property;
}

ID MonitorHost::AddEntry(const MonitoredEntry::EntryProperty& property) {
  MonitoredEntry::Transaction transaction(Entries());
  const ID id = transaction.Append(property);
  transaction.Commit();
  return id;
}

// `change` works on a copy of the property, which is set into a copy of the entry. The stored
// entry is replaced through the transaction, so the change takes effect as a whole.
void MonitorHost::ChangeEntry(const ID& id, const std::function<void(MonitoredEntry::EntryProperty&)>& change) {
  MonitoredEntry::Transaction transaction(Entries());
  MonitoredEntry::EntryPtr entry = Entries().GetEntryDB().GetEntryCopy(id);
  MonitoredEntry::EntryProperty property = entry->GetProperty();
  change(property);
  entry->SetProperty(property);
  transaction.SetEntry(entry);
  transaction.Commit();
}

// The copy is made while the lock is held, so the caller can use it without the lock; it does not
// follow later changes.
MonitoredEntry::Entry MonitorHost::GetEntry(const ID& id) {
  MonitoredEntry::EntryLock lock(Entries());
  return Entries().GetEntryDB().GetEntry(id);
}

bool MonitorHost::WaitForState(const ID& id, std::int32_t state, std::int32_t error) {
  return Eventually([&] {
    // One copy supplies both values, so they belong to the same moment.
    const MonitoredEntry::EntryProperty property = GetEntry(id).GetProperty();
    return property.GetSubscribeState() == state && property.GetCommunicationError() == error;
  });
}

}  // namespace Watchpost::Monitor::testing
