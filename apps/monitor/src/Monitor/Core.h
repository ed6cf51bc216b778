#pragma once

// The device monitor's core as its host runs it, in one place: the entry database loaded from
// data.dat, the detected-event queue and the managers made on it, started and stopped in the
// order that keeps every lock order, and the database saved. The shell's main frame and the test
// host both drive it:
//
//   Core core(presenter);  core.LoadData();  core.Start(frame);  ...  core.Stop();  core.SaveData();
#include <chrono>
#include <memory>

#include "MachineEvent/DetectedEvent.h"
#include "MachineEvent/DetectedEventManager.h"
#include "MachineEvent/PopupEventManager.h"
#include "Monitor/EventSignalReceiver.h"
#include "Monitor/MonitorManagers.h"
#include "MonitoredEntry/Serializer.h"

namespace Watchpost::Monitor {

// Loads data.dat into `holder` (a second time in the older settings layout when the first try
// says so); false, the holder unchanged, when it could not be loaded. A missing file loads empty.
bool LoadDataFile(const Serializer::Holder& holder);
// The same for data.bak, the last data.dat that loaded.
bool LoadBackupFile(const Serializer::Holder& holder);

struct CoreOptions {
  std::chrono::milliseconds batchWindow = MachineEvent::DetectedEventManager::kBatchWindow;
  std::chrono::milliseconds popupPause = MachineEvent::PopupEventManager::kPause;
};

class Core {
 public:
  // The receiver is the process-wide one unless the host names another.
  explicit Core(MachineEvent::NoticePresenter& presenter, CoreOptions options = {},
                EventSignalReceiver* receiver = nullptr);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Loads data.dat (a second time in the older settings layout when the first try says so);
  // false when it could not be loaded, which the host tells the user: the core then runs on the
  // entries of data.bak, or on an empty entry manager when that fails too.
  bool LoadData();
  // Saves the entry database; the serializer's exception when it fails. After a failed load an
  // empty database is not written: it would replace the files that hold the user's entries.
  void SaveData();

  // Registers `frame` (may be null), the machine and event monitor managers with the entry
  // manager, the event monitor manager with the receiver, starts the receiver, the popup and
  // the detected-event managers. Receiver failures are ignored: the monitors still wake at their
  // intervals.
  void Start(MonitoredEntry::Observer* frame = nullptr);
  // Stops in the reverse order: popups, receiver, machine monitors, event monitors (each waits
  // for its unsubscribe request), the detected-event manager last.
  void Stop();

  MonitoredEntry::EntryManager& GetEntryManager();
  const Serializer::Holder& GetHolder() const;
  MachineEvent::DetectedEventQueue& GetQueue();
  // The event monitor manager while started (the main frame publishes it); nullptr otherwise.
  EventMonitorManager* GetEventMonitorManager();

 private:
  struct Managers;
  MachineEvent::NoticePresenter& presenter_;
  const CoreOptions options_;
  EventSignalReceiver* receiver_;
  Serializer::Holder holder_;
  bool nothingLoaded_ = false;
  std::unique_ptr<Managers> managers_;
  MonitoredEntry::Observer* frame_ = nullptr;
};

}  // namespace Watchpost::Monitor
