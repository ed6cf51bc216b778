#pragma once

// "User Monitor Settings": the stored entries (device and user) of the process-wide entry manager,
// kept current through the observer binding, and what can be done to one: switch its monitoring
// (switching on turns off every other monitored entry of the same host, then waits for the
// subscriber's answer with the wait cursor), open the device's notification page (IFM 4), add one
// through the wizard (below ENTRY_MAX), remove one, edit one in "Detail Settings". Modeless; the
// main frame keeps its one instance in a SingletonWnd, so Close, Escape and the close box destroy
// it. Every handler's failure ends in the box 61473; the program goes on.
#include <QDialog>
#include <memory>

#include "UI/View.h"

namespace Watchpost::UI {

class EntryManagerDlg : public View<QDialog> {
 public:
  // On Shell::GetEntryManager(); std::logic_error when none is published.
  explicit EntryManagerDlg(QWidget* parent = nullptr);
  ~EntryManagerDlg() override;

 protected:
  void OnUpdate() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
