/*
 * Polls one device for two names and writes them into its entry. The thread first copies the
 * device and user through Update, then loops over both names and a pause. Later calls of Update
 * refresh the copies from other threads, and the next query picks them up. An interruption is what
 * ends the loop normally.
 */
#include "Monitor/MachineMonitor.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "HTTP/Errors.h"
#include "IS/InformationServer.h"
#include "Monitor/EntryWriter.h"
#include "System/ConfigSnapshot.h"
#include "platform/text.h"

namespace Watchpost::Monitor {

// `lock` guards `device`, `user` and `applied`; `id` never changes. The manager is held by
// reference and must outlive the monitor.
struct MachineMonitor::Pimpl {
  Pimpl(MonitoredEntry::EntryManager& manager, const ID& id) : manager(manager), id(id) {}

  MonitoredEntry::EntryManager& manager;
  const ID id;
  MonitoredEntry::MFP device;
  MonitoredEntry::User user;
  AppliedEntry applied;  // the entry device and user were last brought up to date from
  boost::condition_variable_any pause;
  boost::recursive_mutex lock;
};

namespace {

// No name for an empty reply; the device's text through the ANSI code page otherwise.
MonitoredEntry::OptionalText NameOf(const std::string& reply) {
  if (reply.empty()) return std::nullopt;
  return platform::AnsiToWide(reply);
}

}  // namespace

MachineMonitor::MachineMonitor(MonitoredEntry::EntryManager& manager, const ID& id)
    : pimpl_(boost::make_shared<Pimpl>(manager, id)) {}

MachineMonitor::~MachineMonitor() {
  try {
    stop();
  } catch (...) {
  }
}

const ID& MachineMonitor::GetID() const { return pimpl_->id; }

bool MachineMonitor::Update() {
  // SnapshotEntry has released the entry lock before the monitor's lock is taken, so the two are
  // never held together here.
  const std::shared_ptr<const MonitoredEntry::Entry> entry = SnapshotEntry(pimpl_->manager, pimpl_->id);
  if (!entry) return false;
  const MonitoredEntry::EntryProperty& property = entry->GetProperty();
  boost::lock_guard<boost::recursive_mutex> guard(pimpl_->lock);
  // Every change notice comes here for every monitor: an entry already applied holds the same
  // values, and of another one only what differs is copied.
  if (!pimpl_->applied.Changed(entry)) return true;
  if (!(pimpl_->device == property.GetMFP())) pimpl_->device = property.GetMFP();
  if (!(pimpl_->user == property.GetUser())) pimpl_->user = property.GetUser();
  return true;
}

std::string MachineMonitor::GetMachineName() {
  MonitoredEntry::MFP device;
  {
    boost::lock_guard<boost::recursive_mutex> guard(pimpl_->lock);
    // Copied so that the exchange below runs without the lock: a slow device then does not hold up
    // Update.
    device = pimpl_->device;
  }
  IS::InformationServer server = IS::InformationServer::Create(device);
  // A monitor told to stop while the client was being made sends no request.
  boost::this_thread::interruption_point();
  return IS::GetMachineSettings(server)->MachineName;
}

std::string MachineMonitor::GetUserName() {
  MonitoredEntry::MFP device;
  MonitoredEntry::User user;
  {
    boost::lock_guard<boost::recursive_mutex> guard(pimpl_->lock);
    device = pimpl_->device;
    user = pimpl_->user;
  }
  IS::InformationServer server = IS::InformationServer::Create(device);
  boost::this_thread::interruption_point();
  return IS::GetUserInfo(server, user)->DisplayName;
}

void MachineMonitor::UpdateMFPName() {
  UpdateName([this] { return GetMachineName(); },
             [](MonitoredEntry::EntryProperty& property, MonitoredEntry::OptionalText name) {
               // The name sits inside the device, which sits inside the property, so each level is
               // copied, changed and set back.
               MonitoredEntry::MFP device = property.GetMFP();
               device.SetName(std::move(name));
               property.SetMFP(device);
             });
}

void MachineMonitor::UpdateUserName() {
  UpdateName([this] { return GetUserName(); },
             [](MonitoredEntry::EntryProperty& property, MonitoredEntry::OptionalText name) {
               MonitoredEntry::User user = property.GetUser();
               user.SetName(std::move(name));
               property.SetUser(user);
             });
}

// The device is asked before the transaction opens, so none is held during the exchange. The
// property is read again inside it, which keeps settings changed meanwhile. An interruption is no
// HTTP::Error and passes on to run.
void MachineMonitor::UpdateName(const std::function<std::string()>& ask, const NameSetter& store) {
  std::string name;
  try {
    name = ask();
  } catch (const HTTP::Error&) {
    return;  // no change; the next cycle asks again
  }
  ChangeEntry(pimpl_->manager, pimpl_->id, [&](MonitoredEntry::Entry& entry) {
    MonitoredEntry::EntryProperty property = entry.GetProperty();
    // An empty reply becomes no name and clears the stored one, while a reply of "Office" is
    // stored as that text.
    store(property, NameOf(name));
    entry.SetProperty(property);
  });
}

int MachineMonitor::run() {
  try {
    // Fills the device and user, which are default values until then, before the first query needs
    // them.
    Update();
    for (;;) {
      UpdateMFPName();
      UpdateUserName();
      boost::unique_lock<boost::recursive_mutex> guard(pimpl_->lock);
      // The wait gives up the lock while it sleeps, so Update can get in, and it is an
      // interruption point, so a stop need not wait out the interval.
      pimpl_->pause.wait_for(guard, boost::chrono::milliseconds(ConfigSnapshot::MACHINE_MONITOR_INTERVAL_MS));
    }
  } catch (const boost::thread_interrupted&) {
  }
  return 0;
}

}  // namespace Watchpost::Monitor
