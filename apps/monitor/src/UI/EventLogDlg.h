#pragma once

// "Event Log Viewer": the stored entries on the left; the machine, user and events of the selected
// entry on the right, the latest event first and unread ones in bold. A double click opens an
// event's details after marking it read; "All Confirm" marks every event of the entry read;
// "Refresh" asks the event monitors of the entry's device to fetch their feeds at once; "Login"
// opens the device's web page for the user. Kept current through the observer binding. Modeless;
// the main frame keeps its one instance in a SingletonWnd, so Close, Escape and the close box
// destroy it. Every handler's failure ends in the box 61473; the program goes on.
#include <QDialog>
#include <memory>

#include "UI/View.h"

namespace Watchpost::UI {

class EventLogDlg : public View<QDialog> {
 public:
  // On Shell::GetEntryManager(); std::logic_error when none is published.
  explicit EventLogDlg(QWidget* parent = nullptr);
  ~EventLogDlg() override;

 protected:
  void OnUpdate() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
