#pragma once

// The list of a device's users for picking one: the source holds a copy of the device's user list
// (replaced by each successful Load) under a recursive lock of its own; keys are positions in it.
// Columns by name: "IndexColumn" (the number, at least three digits) and "NameColumn" (the display
// name, or the user name without one).
#include <memory>
#include <string>

#include "IS/InformationServer.h"
#include "UI/VirtualList/Control.h"

namespace Watchpost::UI {

class UserListSource : public VirtualList::Source<unsigned> {
 public:
  UserListSource();

  std::unique_ptr<Container> GetKeys() override;
  bool Contains(const unsigned& key) override;
  void Lock() override;
  void Unlock() override;

  // Asks the device for its users and keeps the answer; the request's failures pass on and leave
  // the users as they were.
  void Load(const MonitoredEntry::MFP& machine);

  // The users; read under the lock.
  const IS::UserList& GetUsers() const;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class UserListCtrl : public VirtualList::Control<UserListSource> {
 public:
  using Control::Control;

  static ColumnPtr CreateColumn(const std::string& name, UserListSource& source, int width);

 protected:
  // Positions say nothing about who is there: every update rebuilds.
  bool HasChanged(const Keys&, const Keys&) const override { return true; }
};

}  // namespace Watchpost::UI
