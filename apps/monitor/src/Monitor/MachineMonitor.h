#pragma once

// Keeps one entry's device name and user display name current: on its own thread it asks the
// device for its machine settings and for the user's information, writes the machine name into
// the entry's device and the display name into its user (an empty name clears it), then sleeps
// MACHINE_MONITOR_INTERVAL_MS. A device that cannot be asked leaves the entry as it was; an
// entry that is gone is left alone. It keeps querying while its entry exists, monitoring or not.
#include <functional>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "MonitoredEntry/EntryManager.h"
#include "bramble/thread/actor.h"
#include "bramble/thread/boost_thread_actor_impl.h"

namespace Watchpost::Monitor {

class MachineMonitor : public bramble::actor<bramble::boost_thread_actor_impl> {
 public:
  MachineMonitor(MonitoredEntry::EntryManager& manager, const ID& id);
  ~MachineMonitor() override;
  MachineMonitor(const MachineMonitor&) = delete;
  MachineMonitor& operator=(const MachineMonitor&) = delete;

  const ID& GetID() const;
  // Copies the entry's current device and user (on the entry manager's notification thread);
  // false when the entry is gone.
  bool Update();

 protected:
  int run() override;

 private:
  std::string GetMachineName();
  std::string GetUserName();
  void UpdateMFPName();
  void UpdateUserName();
  // Asks the device for a name and writes it into the entry in one transaction; a failed
  // exchange changes nothing.
  using NameSetter = std::function<void(MonitoredEntry::EntryProperty&, MonitoredEntry::OptionalText)>;
  void UpdateName(const std::function<std::string()>& ask, const NameSetter& store);

  struct Pimpl;
  boost::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::Monitor
