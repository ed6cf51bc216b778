/*
 * Sets up the entry manager the entry dialogs' tests work on and stands in for the user at message
 * boxes and modal windows. Entries and events reach the manager through OnOtherThread, which
 * commits a transaction on a second thread and joins it, so a change is in place when the helper
 * returns. Reads on the test's thread take an EntryLock instead. RecordedBoxes keeps the message
 * box hook for as long as it lives, and WhenModal has to be called before the action that opens
 * its window.
 */
#include "EntryDialogsFixture.h"

#include <QApplication>
#include <QTimer>
#include <thread>

#include "System/ConfigSnapshot.h"

namespace Watchpost::UI::testing {

void UseDefaultLimits() {
  namespace S = ConfigSnapshot;
  S::ENTRY_MAX = 3;
  S::EVENT_LOG_MAX_LIMIT = 50;
  S::REGULAR_CHECK_INTERVAL_MS_MIN = 60000;
  S::REGULAR_CHECK_INTERVAL_MS_MAX = 3600000;
  S::POPUP_EVENT_ERASE_INTERVAL_MS_MIN = 0;
  S::POPUP_EVENT_ERASE_INTERVAL_MS_MAX = 100000000;
}

RecordedBoxes::RecordedBoxes() {
  // The hook captures this object's address, so the object must not move while installed; the
  // destructor puts an empty hook in its place. `answer` is read at each box, so a test can change
  // it between two clicks.
  platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
    boxes.push_back(request);
    return answer;
  });
}

RecordedBoxes::~RecordedBoxes() { platform::SetMessageBoxHook({}); }

std::vector<std::u16string> RecordedBoxes::Texts() const {
  std::vector<std::u16string> texts;
  for (const auto& box : boxes) texts.push_back(box.text);
  return texts;
}

MonitoredEntry::EntryProperty MakeProperty(const std::u16string& host, bool monitoring, std::uint16_t http,
                                           std::uint16_t https) {
  MonitoredEntry::EntryProperty property;
  property.SetMonitoring(monitoring);
  property.SetMFP(MonitoredEntry::MFP(u"MFP " + host, host, http, https, false));
  property.SetUser(MonitoredEntry::User(u"User " + host, u"account-" + host, MonitoredEntry::Password(u"pw-" + host)));
  property.SetConfig(MonitoredEntry::Config{25, 1800000, true, 10000, false, true});
  return property;
}

void WhenModal(QObject& owner, const QString& name, std::function<void(QWidget&)> answer, bool* seen) {
  auto* timer = new QTimer(&owner);
  QObject::connect(timer, &QTimer::timeout, [timer, name, answer, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != name) return;
    // Stopped before the answer runs, so that a nested event loop inside `answer` cannot trigger
    // it a second time.
    timer->stop();
    timer->deleteLater();
    if (seen != nullptr) *seen = true;
    answer(*modal);
  });
  timer->start(10);
}

void OnOtherThread(MonitoredEntry::EntryManager& manager,
                   const std::function<void(MonitoredEntry::Transaction&)>& change) {
  std::thread writer([&] {
    MonitoredEntry::Transaction transaction(manager);
    change(transaction);
    transaction.Commit();
  });
  // Joining here keeps everything captured by reference alive for the whole run of the thread.
  writer.join();
}

ID AddEntry(MonitoredEntry::EntryManager& manager, const MonitoredEntry::EntryProperty& property) {
  ID id;
  OnOtherThread(manager, [&](MonitoredEntry::Transaction& t) { id = t.Append(property); });
  return id;
}

void AddEvents(MonitoredEntry::EntryManager& manager, const ID& id, int count) {
  OnOtherThread(manager, [&](MonitoredEntry::Transaction& t) {
    auto entry = manager.GetEntryDB().GetEntryCopy(id);
    auto log = entry->GetEventLog();
    for (int i = 1; i <= count; ++i) {
      const std::string info = "event " + std::to_string(i);
      // The minute is 10 + i, so event 1 is at 05:11:00 and later events are newer; up to 49
      // events stay within the hour.
      const std::string time = "Thu, 04 Mar 2010 05:" + std::to_string(10 + i) + ":00 GMT";
      log->Append(MonitoredEntry::EventProperty(u"Scan", std::u16string(info.begin(), info.end()), std::nullopt,
                                                std::nullopt, RSS::EventTime(time)));
    }
    entry->SetEventLog(log);
    t.SetEntry(entry);
  });
}

void EntryDialogsFixture::SetUp() { UseDefaultLimits(); }

ID EntryDialogsFixture::Add(const std::u16string& host, bool monitoring) {
  return AddEntry(entries_, MakeProperty(host, monitoring));
}

// The qualifier is needed: inside the class the member of the same name hides the free function.
void EntryDialogsFixture::AddEvents(const ID& id, int count) { testing::AddEvents(entries_, id, count); }

MonitoredEntry::Entry EntryDialogsFixture::GetEntry(const ID& id) {
  // The returned entry is built before the lock is released.
  const MonitoredEntry::EntryLock lock(entries_);
  return entries_.GetEntryDB().GetEntry(id);
}

void EntryDialogsFixture::Erase(const ID& id) {
  OnOtherThread(entries_, [&](MonitoredEntry::Transaction& t) { t.Erase(id); });
}

std::size_t EntryDialogsFixture::Count() {
  const MonitoredEntry::EntryLock lock(entries_);
  return entries_.Search().size();
}

}  // namespace Watchpost::UI::testing
