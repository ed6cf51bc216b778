#pragma once

// A real entry manager for the entry dialogs' tests, with the settings' default limits, entries
// made on another thread as the monitors make them, and the message boxes answered and recorded.
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <functional>

#include <string>
#include <vector>

#include "MonitoredEntry/EntryManager.h"
#include "platform/message_box.h"

namespace Watchpost::UI::testing {

// The limits of the settings file's defaults (other tests of the program change them).
void UseDefaultLimits();

// Records the boxes and answers each with `answer`.
class RecordedBoxes {
 public:
  RecordedBoxes();
  ~RecordedBoxes();
  std::vector<platform::MessageBoxRequest> boxes;
  int answer = 1;  // IDOK
  // The texts shown, in order.
  std::vector<std::u16string> Texts() const;
};

// An entry on `host`: machine "MFP <host>" unless `name` is false, user "User <host>", account
// "account-<host>", password "pw-<host>", 25 events kept, 30 minutes, notices on, 10 s, ask before
// deleting.
MonitoredEntry::EntryProperty MakeProperty(const std::u16string& host, bool monitoring, std::uint16_t http = 80,
                                           std::uint16_t https = 443);

class EntryDialogsFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  ID Add(const std::u16string& host, bool monitoring);
  // Logs events "event 1" ... "event <count>", oldest first, unread.
  void AddEvents(const ID& id, int count);
  MonitoredEntry::Entry GetEntry(const ID& id);
  void Erase(const ID& id);
  std::size_t Count();

  MonitoredEntry::EntryManager entries_;
  RecordedBoxes boxes_;
};

// Answers the next modal window named `name` (its objectName) once it shows, on the GUI thread, while
// `owner` lives; true in `*seen` from then on.
void WhenModal(QObject& owner, const QString& name, std::function<void(QWidget&)> answer, bool* seen = nullptr);

// Changes the entries on a thread of its own, committed.
void OnOtherThread(MonitoredEntry::EntryManager& manager,
                   const std::function<void(MonitoredEntry::Transaction&)>& change);
ID AddEntry(MonitoredEntry::EntryManager& manager, const MonitoredEntry::EntryProperty& property);
void AddEvents(MonitoredEntry::EntryManager& manager, const ID& id, int count);

}  // namespace Watchpost::UI::testing
