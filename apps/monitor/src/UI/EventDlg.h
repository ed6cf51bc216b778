#pragma once

// "Event Details": one logged event of one entry with its machine, user, category, remarks and
// time, the entry's unread count and, for an event with a document on the device, its thumbnail
// and the actions Preview, Print, Save and Delete; Login opens the device's web page, "Event Log
// Viewer..." asks the main frame to open the viewer. Runs modally on the GUI thread; reads the
// entry once when it starts and never changes the entry database.
#include <QDialog>
#include <memory>

#include "MachineEvent/PopupEventManager.h"
#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::UI {

class EventDlg : public QDialog {
 public:
  explicit EventDlg(const MachineEvent::Event& event, QWidget* parent = nullptr);
  ~EventDlg() override;

  // The entry manager and the key of the event; set before the dialog runs.
  void SetEntry(MonitoredEntry::EntryManager* manager, const ID& entryID, const ID& eventID);

  // Initializes from the entry and the device, then runs modally.
  int exec() override;

  // The entry's erase time (0 until initialized) and whether the user left for the event log.
  std::int32_t GetEraseTime() const;
  bool IsEventLogRequested() const;

 protected:
  virtual void OnInitDialog();

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
