/*
 * Fetches a device's users into a locked source and turns them into text for the list's columns.
 * Keys are positions in the current user list, so they lose their meaning when Load replaces it.
 * GetKeys, Contains and GetUsers take no lock themselves; the caller must hold it across them and
 * any use of their results.
 */
#include "UI/UserListCtrl.h"

#include <mutex>
#include <stdexcept>

#include "UI/Strings.h"
#include "platform/format.h"
#include "platform/text.h"

namespace Watchpost::UI {

struct UserListSource::Pimpl {
  std::recursive_mutex mutex;
  IS::UserList users;
};

UserListSource::UserListSource() : pimpl_(std::make_shared<Pimpl>()) {}

std::unique_ptr<UserListSource::Container> UserListSource::GetKeys() {
  auto keys = std::make_unique<Container>();
  for (unsigned i = 0; i < pimpl_->users.size(); ++i) keys->push_back(i);
  return keys;
}

bool UserListSource::Contains(const unsigned& key) { return key < pimpl_->users.size(); }
void UserListSource::Lock() { pimpl_->mutex.lock(); }
void UserListSource::Unlock() { pimpl_->mutex.unlock(); }

void UserListSource::Load(const MonitoredEntry::MFP& machine) {
  IS::InformationServer server = IS::InformationServer::Create(machine);
  std::unique_ptr<IS::UserList> users = IS::GetUserList(server);
  // Locked only after the device has answered, so readers are not held up by the request, and a
  // failed request throws before the old users are touched. The assignment keeps the same list
  // object, so references from GetUsers stay valid.
  const ScopedLock<UserListSource> lock(*this);
  pimpl_->users = std::move(*users);
}

const IS::UserList& UserListSource::GetUsers() const { return pimpl_->users; }

namespace {

using TextColumn = VirtualList::Column<const IS::UserList, unsigned, VirtualList::TextColumn>;

class IndexColumn : public TextColumn {
 public:
  IndexColumn(const IS::UserList& users, int width) : TextColumn(LoadLrcString(133), users, width) {}
  std::u16string GetValue(const unsigned& key) const override {
    // Pads to three digits: 7 becomes "007", while 1234 stays whole.
    return platform::Utf8ToWide(platform::Format("%03u", GetModel()[key].Index));
  }

 protected:
  // Compares the numbers, since as text "1000" would sort before "999".
  bool Order(const unsigned& a, const unsigned& b) const override { return GetModel()[a].Index < GetModel()[b].Index; }
};

class NameColumn : public TextColumn {
 public:
  NameColumn(const IS::UserList& users, int width) : TextColumn(LoadLrcString(122), users, width) {}
  std::u16string GetValue(const unsigned& key) const override {
    const IS::User& user = GetModel()[key];
    return platform::AnsiToWide(user.DisplayName.empty() ? user.UserName : user.DisplayName);
  }
};

}  // namespace

UserListCtrl::ColumnPtr UserListCtrl::CreateColumn(const std::string& name, UserListSource& source, int width) {
  if (name == "IndexColumn") return std::make_shared<IndexColumn>(source.GetUsers(), width);
  if (name == "NameColumn") return std::make_shared<NameColumn>(source.GetUsers(), width);
  throw std::invalid_argument("no user column \"" + name + "\"");
}

}  // namespace Watchpost::UI
