#pragma once

// A window that shows entry data: an observer of the entry manager that only posts to its own
// widget from the manager's notify thread, and refreshes in OnUpdate on the GUI thread. A notice
// posted to a window that is gone, or has left that manager, meanwhile is dropped.
#include <QMetaObject>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::UI {

template <class Window>
class View : public Window, public MonitoredEntry::Observer {
 public:
  using Window::Window;
  ~View() override { SetModel(nullptr); }
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Leaves the previous manager, then observes `manager` (none for nullptr).
  void SetModel(MonitoredEntry::EntryManager* manager) {
    if (model_ != nullptr) model_->RemoveObserver(this);
    model_ = manager;
    if (model_ != nullptr) model_->AddObserver(this);
  }
  MonitoredEntry::EntryManager* GetModel() const { return model_; }

  // A notice still queued when the window leaves its manager is dropped on arrival.
  void OnEntriesChanged(MonitoredEntry::EntryManager& manager) final {
    QMetaObject::invokeMethod(
        this,
        [this, from = &manager] {
          if (model_ == from) OnUpdate();
        },
        Qt::QueuedConnection);
  }

 protected:
  // On the GUI thread after each change of the entries.
  virtual void OnUpdate() = 0;

 private:
  MonitoredEntry::EntryManager* model_ = nullptr;
};

}  // namespace Watchpost::UI
