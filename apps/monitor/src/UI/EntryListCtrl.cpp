/*
 * Supplies the rows, columns and texts of the monitored entry list. GetKeys hands out entry ids,
 * and the columns made by CreateColumn turn an id into a cell value by looking the entry up in the
 * database each time, so no column keeps entry data of its own. The status and name texts are free
 * functions, so that code outside the columns can word an entry in the same way.
 */
#include "UI/EntryListCtrl.h"

#include <stdexcept>

#include "UI/Icons.h"
#include "UI/Resources.h"
#include "UI/Strings.h"

namespace Watchpost::UI {
namespace {

using MonitoredEntry::Entry;
using MonitoredEntry::EntryManager;
using TextColumn = VirtualList::Column<EntryManager, ID, VirtualList::TextColumn>;
using ImageColumn = VirtualList::Column<EntryManager, ID, VirtualList::ImageColumn>;

// Returns a reference into the database, not a copy, so use it at once and under the entry lock.
const Entry& Lookup(EntryManager& manager, const ID& id) { return manager.GetEntryDB().GetEntry(id); }

class UnreadIconColumn : public ImageColumn {
 public:
  using ImageColumn::ImageColumn;
  // The values are positions in UnreadImageList: 2 for unread events, 1 for none.
  int GetValue(const ID& id) const override { return Unread(id) > 0 ? 2 : 1; }

 protected:
  // Sorts by the count, not the icon: entries with 3 and 10 unread events look alike, yet 3 comes
  // first.
  bool Order(const ID& a, const ID& b) const override { return Unread(a) < Unread(b); }

 private:
  int Unread(const ID& id) const { return Lookup(GetModel(), id).GetEventLogRef().GetUnreadCount(); }
};

class MFPNameColumn : public TextColumn {
 public:
  MFPNameColumn(EntryManager& model, int width) : TextColumn(LoadLrcString(121), model, width) {}
  std::u16string GetValue(const ID& id) const override {
    return GetMachineText(Lookup(GetModel(), id).GetProperty().GetMFP());
  }
};

class UserNameColumn : public TextColumn {
 public:
  UserNameColumn(EntryManager& model, int width) : TextColumn(LoadLrcString(122), model, width) {}
  std::u16string GetValue(const ID& id) const override {
    return GetUserText(Lookup(GetModel(), id).GetProperty().GetUser());
  }
};

class StatusColumn : public TextColumn {
 public:
  StatusColumn(EntryManager& model, int width)
      : TextColumn(LoadLrcString(134), model, width, {LoadLrcString(144), LoadLrcString(145), LoadLrcString(146)}) {}
  std::u16string GetValue(const ID& id) const override { return GetEntryStatusText(Status(id)); }

 protected:
  // Sorts by the enum's numbers, so monitoring (0) comes before not monitoring (1) and connection
  // error (2), whatever the texts say.
  bool Order(const ID& a, const ID& b) const override { return Status(a) < Status(b); }

 private:
  EntryStatus Status(const ID& id) const { return GetEntryStatus(Lookup(GetModel(), id)); }
};

class EnableNoticeColumn : public TextColumn {
 public:
  EnableNoticeColumn(EntryManager& model, int width)
      : TextColumn(LoadLrcString(135), model, width, {LoadLrcString(136), LoadLrcString(137)}) {}
  std::u16string GetValue(const ID& id) const override { return LoadLrcString(Notice(id) ? 136 : 137); }

 protected:
  // "No" before "Yes".
  bool Order(const ID& a, const ID& b) const override { return !Notice(a) && Notice(b); }

 private:
  bool Notice(const ID& id) const { return Lookup(GetModel(), id).GetProperty().GetConfig().Notice; }
};

}  // namespace

std::unique_ptr<EntryListSource::Container> EntryListSource::GetKeys() {
  auto keys = std::make_unique<Container>();
  for (const MonitoredEntry::EntryPtr& entry : manager_.Search()) keys->push_back(entry->GetID());
  return keys;
}

bool EntryListSource::Contains(const ID& id) { return manager_.GetEntryDB().Exists(id); }

// The switch is tested first: an entry that is off with subscribe state 2 is NotMonitoring, not
// ConnectionError.
EntryStatus GetEntryStatus(const Entry& entry) {
  const MonitoredEntry::EntryProperty& property = entry.GetProperty();
  if (!property.GetMonitoring()) return EntryStatus::NotMonitoring;
  if (property.GetSubscribeState() == 2 || property.GetCommunicationError() != 0) return EntryStatus::ConnectionError;
  return EntryStatus::Monitoring;
}

// The text numbers don't follow the enum's order: value 1 has text 146 and value 2 has text 145,
// so 144 plus the value would swap them.
std::u16string GetEntryStatusText(EntryStatus status) {
  switch (status) {
    case EntryStatus::Monitoring:
      return LoadLrcString(144);
    case EntryStatus::NotMonitoring:
      return LoadLrcString(146);
    case EntryStatus::ConnectionError:
      return LoadLrcString(145);
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

// The host stands in only for a name that is not set; a name set to empty text is returned as it
// is.
std::u16string GetMachineText(const MonitoredEntry::MFP& mfp) { return mfp.GetName().value_or(mfp.GetHost()); }
std::u16string GetUserText(const MonitoredEntry::User& user) { return user.GetName().value_or(user.GetID()); }

// UnreadIconColumn returns positions in this vector, so a change of order here needs one there.
std::vector<QIcon> UnreadImageList() {
  return {LoadIconResource(resources::IDI_UNREAD_HEADER), LoadIconResource(resources::IDI_READ),
          LoadIconResource(resources::IDI_UNREAD)};
}

EntryListCtrl::EntryListCtrl(QWidget* parent) : Control(parent) { SetSmallImageList(UnreadImageList()); }

EntryListCtrl::ColumnPtr EntryListCtrl::CreateColumn(const std::string& name, EntryListSource& source, int width) {
  EntryManager& model = source.GetModel();
  if (name == "UnreadIconColumn") return std::make_shared<UnreadIconColumn>(model, width);
  if (name == "MFPNameColumn") return std::make_shared<MFPNameColumn>(model, width);
  if (name == "UserNameColumn") return std::make_shared<UserNameColumn>(model, width);
  if (name == "StatusColumn") return std::make_shared<StatusColumn>(model, width);
  if (name == "EnableNoticeColumn") return std::make_shared<EnableNoticeColumn>(model, width);
  // Names must match exactly; a misspelt one throws instead of leaving out a column.
  throw std::invalid_argument("no entry column \"" + name + "\"");
}

}  // namespace Watchpost::UI
