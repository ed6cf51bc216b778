/*
 * Builds the setting for the event details tests: a user and her documents on the simulated
 * device, and an entry for that device whose log holds three events. The message box hook records
 * requests in boxes_ and replies with boxAnswer_. Tests change the entry through SetEntrySettings,
 * get the value a dialog shows from Notice, and read the outcome back from the device or the
 * entry.
 */
#include "EventDlgFixture.h"

#include <QBuffer>
#include <QImage>

#include "IS/Config.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::UI::testing {
namespace {

std::string Jpeg() {
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes.toStdString();
}

}  // namespace

void EventDlgFixture::SetUp() {
  SimulatorFixture::SetUp();
  GetDevice().Update([](devicesim::DeviceState& state) {
    state.users.push_back({"alice", "pw-alice", "Alice Able", "staff"});
  });
  devicesim::AddDocument(GetDevice(), {"D1", "alice", "image/tiff", "tiff bytes", false});
  devicesim::AddDocument(GetDevice(), {"D3", "alice", "image/jpeg", Jpeg(), false});
  IS::Config config;
  for (std::size_t record = 0; record < IS::Config::kRecordCount; ++record)
    config[static_cast<IS::Config::Record>(record)] = {5000, 0, 5000, 5000};
  IS::SetConfig(config);

  MonitoredEntry::EntryProperty property;
  property.SetMonitoring(true);
  property.SetMFP(MonitoredEntry::MFP(u"Front & Back", u"127.0.0.1", HttpPort(), HttpsPort(), false));
  property.SetUser(MonitoredEntry::User(std::nullopt, u"alice", MonitoredEntry::Password(u"pw-alice")));
  property.SetConfig(MonitoredEntry::Config{25, 1800000, true, 10000, false, true});
  // The copy is fetched by the new ID before Commit, within the same transaction. The changed log
  // then goes back into the entry, and the entry into the transaction.
  MonitoredEntry::Transaction t(entries_);
  entryID_ = t.Append(property);
  auto entry = entries_.GetEntryDB().GetEntryCopy(entryID_);
  auto log = entry->GetEventLog();
  for (const char16_t* info : {u"first", u"second", u"third"})
    log->Append(MonitoredEntry::EventProperty(u"Scan", info, std::nullopt, std::nullopt,
                                              RSS::EventTime("Thu, 04 Mar 2010 05:06 GMT")));
  entry->SetEventLog(log);
  t.SetEntry(entry);
  t.Commit();

  // boxAnswer_ is read when a box is requested, so a test may change it between clicks.
  platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
    boxes_.push_back(request);
    return boxAnswer_;
  });
}

void EventDlgFixture::TearDown() {
  // The hook captures `this`, so it has to go before the fixture does.
  platform::SetMessageBoxHook({});
  SimulatorFixture::TearDown();
}

void EventDlgFixture::SetEntrySettings(bool eventRead, bool deleteMsg, std::int32_t eraseTime) {
  MonitoredEntry::Transaction t(entries_);
  auto entry = entries_.GetEntryDB().GetEntryCopy(entryID_);
  MonitoredEntry::EntryProperty property = entry->GetProperty();
  // The parameters come in another order than the Config values: eraseTime stands before eventRead
  // and deleteMsg. The first three values repeat those of SetUp.
  property.SetConfig(MonitoredEntry::Config{25, 1800000, true, eraseTime, eventRead, deleteMsg});
  entry->SetProperty(property);
  t.SetEntry(entry);
  t.Commit();
}

// The texts differ from those of the logged event with ID 1, so a test can tell that the dialog
// shows the notice. Without a document, withDocID has no effect.
MachineEvent::Event EventDlgFixture::Notice(const std::optional<std::string>& document, bool withDocID) const {
  const MonitoredEntry::EntryLock lock(const_cast<MonitoredEntry::EntryManager&>(entries_));
  const MonitoredEntry::Entry& entry = entries_.GetEntryDB().GetEntry(entryID_);
  std::optional<std::u16string> url;
  std::optional<std::u16string> docID;
  if (document) {
    const std::string address = "http://127.0.0.1:" + std::to_string(HttpPort()) + devicesim::ThumbnailPath(*document);
    // Copying byte by byte into UTF-16 is right for ASCII only, which ids such as "D3" are.
    url = std::u16string(address.begin(), address.end());
    if (withDocID) docID = std::u16string(document->begin(), document->end());
  }
  MonitoredEntry::Event event(ID(1), MonitoredEntry::EventProperty(u"Scan & Send", u"2 pages", url, docID,
                                                                   RSS::EventTime("Thu, 04 Mar 2010 05:06 GMT")));
  return MachineEvent::Event{entry.GetProperty().GetMFP(), entry.GetProperty().GetUser(), event};
}

std::string EventDlgFixture::DocumentBytes(const std::string& id) {
  return GetDevice().Update([&](devicesim::DeviceState& state) {
    // An unknown id gives an empty string, the same as a document without bytes.
    const auto* document = state.informationServer.FindDocument(id);
    return document ? document->bytes : std::string();
  });
}

bool EventDlgFixture::IsEventRead(int event) {
  const MonitoredEntry::EntryLock lock(entries_);
  return entries_.GetEntryDB().GetEntry(entryID_).GetEventLogRef().GetEvent(ID(event)).IsRead();
}

}  // namespace Watchpost::UI::testing
