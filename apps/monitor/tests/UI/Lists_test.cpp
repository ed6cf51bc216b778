#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include "MonitoredEntry/EntryManager.h"
#include "System/ConfigSnapshot.h"
#include "UI/EntryListCtrl.h"
#include "UI/Message.h"
#include "UI/SingletonWnd.h"
#include "UI/View.h"
#include "platform_testing/screenshot.h"

namespace {

using namespace Watchpost;
using namespace Watchpost::MonitoredEntry;

struct EntrySpec {
  std::u16string host;
  std::optional<std::u16string> machineName = std::nullopt;
  std::optional<std::u16string> userName = std::nullopt;
  bool monitoring = true;
  std::int32_t subscribeState = 1;
  std::int32_t communicationError = 0;
  bool notice = true;
};

EntryProperty MakeProperty(const EntrySpec& spec) {
  EntryProperty property;
  property.SetMonitoring(spec.monitoring);
  property.SetSubscribeState(spec.subscribeState);
  property.SetCommunicationError(spec.communicationError);
  property.SetMFP(MFP(spec.machineName, spec.host, 80, 443, false));
  property.SetUser(User(spec.userName, u"account-" + spec.host, Password()));
  property.SetConfig(MonitoredEntry::Config{25, 1800000, spec.notice, 10000, false, true});
  return property;
}

// A change of the entries made on a thread of its own, as the monitors make them.
void OnOtherThread(EntryManager& manager, const std::function<void(Transaction&)>& change) {
  std::thread writer([&] {
    Transaction transaction(manager);
    change(transaction);
    transaction.Commit();
  });
  writer.join();
}

std::vector<ID> AppendAll(EntryManager& manager, const std::vector<EntrySpec>& specs) {
  std::vector<ID> ids;
  OnOtherThread(manager, [&](Transaction& transaction) {
    for (const EntrySpec& spec : specs) ids.push_back(transaction.Append(MakeProperty(spec)));
  });
  return ids;
}

class EntryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigSnapshot::ENTRY_MAX = 10;
    list_.SetSource(&source_);
    for (const char* name : {"MFPNameColumn", "StatusColumn", "UserNameColumn", "EnableNoticeColumn"})
      list_.AddColumn(UI::EntryListCtrl::CreateColumn(name, source_, 100));
    list_.resize(500, 200);
  }
  void TearDown() override { ConfigSnapshot::ENTRY_MAX = 3; }

  // The texts of one column, top row first.
  std::vector<std::u16string> ColumnTexts(int column) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list_.model()->rowCount(); ++row)
      texts.push_back(list_.model()->index(row, column).data().toString().toStdU16String());
    return texts;
  }

  EntryManager manager_;
  UI::EntryListSource source_{manager_};
  UI::EntryListCtrl list_;
};

TEST_F(EntryListTest, EmptySourceGivesAnEmptyListAndUpdatesRepaintNothing) {
  list_.Update();
  EXPECT_EQ(list_.model()->rowCount(), 0);
  list_.Update();  // no change: a repaint of no rows
  EXPECT_EQ(list_.GetSelectedRow(), -1);
}

TEST_F(EntryListTest, SelectionFollowsItsKeyOrFallsBackToTheFirstRow) {
  const auto ids = AppendAll(manager_, {{u"10.0.0.1"}, {u"10.0.0.2"}, {u"10.0.0.3"}});
  list_.Update();
  ASSERT_EQ(list_.model()->rowCount(), 3);
  EXPECT_EQ(list_.GetSelectedRow(), -1);

  // No selection stays none, whatever changes.
  OnOtherThread(manager_, [&](Transaction& t) { t.Append(MakeProperty({u"10.0.0.4"})); });
  list_.Update();
  EXPECT_EQ(list_.model()->rowCount(), 4);
  EXPECT_EQ(list_.GetSelectedRow(), -1);

  // The selected entry keeps its selection when another one goes.
  list_.SelectRow(2);
  ASSERT_EQ(list_.GetSelectedKey(), ids[2]);
  OnOtherThread(manager_, [&](Transaction& t) { t.Erase(ids[0]); });
  list_.Update();
  EXPECT_EQ(list_.GetSelectedKey(), ids[2]);
  EXPECT_EQ(list_.GetSelectedRow(), 1);

  // The selected entry removed: row 0.
  OnOtherThread(manager_, [&](Transaction& t) { t.Erase(ids[2]); });
  list_.Update();
  EXPECT_EQ(list_.model()->rowCount(), 2);
  EXPECT_EQ(list_.GetSelectedRow(), 0);
  EXPECT_EQ(list_.GetSelectedKey(), ids[1]);

  // Every entry removed: nothing.
  OnOtherThread(manager_, [&](Transaction& t) {
    for (const EntryPtr& entry : t.Search([](const Entry&) { return true; })) t.Erase(entry->GetID());
  });
  list_.Update();
  EXPECT_EQ(list_.model()->rowCount(), 0);
  EXPECT_EQ(list_.GetSelectedRow(), -1);
}

TEST_F(EntryListTest, CellsShowNamesWithTheirFallbacksAndTheThreeStatusTexts) {
  AppendAll(manager_, {
                          {u"10.0.0.1", u"Front desk", u"Alice", true, 1, 0, true},
                          {u"10.0.0.2", std::nullopt, std::nullopt, true, 2, 0, false},  // not subscribed
                          {u"10.0.0.3", u"Lab", u"Bob", true, 1, 5, true},               // communication error
                          {u"10.0.0.4", u"Back", u"Carol", false, 2, 5, true},           // off beats errors
                      });
  list_.Update();
  // The list starts sorted by its first column, ascending.
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::u16string>{u"10.0.0.2", u"Back", u"Front desk", u"Lab"}));
  EXPECT_EQ(ColumnTexts(1),
            (std::vector<std::u16string>{u"Connection error", u"Not monitoring", u"Monitoring", u"Connection error"}));
  EXPECT_EQ(ColumnTexts(2), (std::vector<std::u16string>{u"account-10.0.0.2", u"Carol", u"Alice", u"Bob"}));
  EXPECT_EQ(ColumnTexts(3), (std::vector<std::u16string>{u"No", u"Yes", u"Yes", u"Yes"}));
  EXPECT_EQ(list_.model()->headerData(1, Qt::Horizontal).toString(), "Status");
  // The status texts are shown whole, whatever the width the settings give the column.
  for (int row = 0; row < list_.model()->rowCount(); ++row) {
    const QString status = list_.model()->index(row, 1).data().toString();
    EXPECT_GT(list_.columnWidth(1), list_.fontMetrics().horizontalAdvance(status)) << status.toStdString();
  }

  // Status order: monitoring, not monitoring, connection error (descending on the first click).
  list_.findChild<QHeaderView*>()->sectionClicked(1);
  EXPECT_EQ(ColumnTexts(1),
            (std::vector<std::u16string>{u"Connection error", u"Connection error", u"Not monitoring", u"Monitoring"}));
  list_.findChild<QHeaderView*>()->sectionClicked(1);
  EXPECT_EQ(ColumnTexts(1),
            (std::vector<std::u16string>{u"Monitoring", u"Not monitoring", u"Connection error", u"Connection error"}));
  list_.show();
  platform_testing::SaveScreenshot(list_, "entry_list");

  // A column too narrow for its texts shows them, and its header, cut with an ellipsis; the first
  // column's text starts at the cell's edge, with no place kept for an icon it does not have.
  list_.setColumnWidth(0, 60);
  EXPECT_EQ(list_.textElideMode(), Qt::ElideRight);
  const QString header = list_.model()->headerData(0, Qt::Horizontal).toString();
  EXPECT_TRUE(header.endsWith(QChar(0x2026))) << header.toStdString();
  EXPECT_TRUE(QStringLiteral("Machine Name").startsWith(header.chopped(1))) << header.toStdString();
  EXPECT_LE(list_.header()->fontMetrics().horizontalAdvance(header), 60);
  list_.setColumnWidth(0, 300);
  EXPECT_EQ(list_.model()->headerData(0, Qt::Horizontal).toString(), "Machine Name");
  list_.setColumnWidth(0, 60);
  EXPECT_FALSE(list_.model()->index(0, 0).data(Qt::DecorationRole).isValid());
  platform_testing::SaveScreenshot(list_, "entry_list_narrow");
}

TEST_F(EntryListTest, SortingFlipsPerColumnAndKeepsTheDatabaseOrderOfEqualKeys) {
  const auto ids = AppendAll(manager_, {
                                           {u"10.0.0.1", u"B", u"x", true, 1, 0, true},
                                           {u"10.0.0.2", u"A", u"y", true, 1, 0, false},
                                           {u"10.0.0.3", u"B", u"z", true, 1, 0, true},
                                           {u"10.0.0.4", u"A", u"w", true, 1, 0, false},
                                       });
  list_.Update();
  auto* header = list_.findChild<QHeaderView*>();
  const auto rows = [&] {
    std::vector<ID> keys(list_.GetKeys()->begin(), list_.GetKeys()->end());
    return keys;
  };
  struct Click {
    int column;
    std::vector<ID> order;
  };
  const Click clicks[] = {
      {0, {ids[0], ids[2], ids[1], ids[3]}},  // names descending; equal names in database order
      {0, {ids[1], ids[3], ids[0], ids[2]}},  // ascending
      {3, {ids[0], ids[2], ids[1], ids[3]}},  // another column: descending first ("Yes" before "No")
      {3, {ids[1], ids[3], ids[0], ids[2]}},
      {0, {ids[0], ids[2], ids[1], ids[3]}},  // back to the names: their own flag flips to descending
  };
  for (std::size_t i = 0; i < std::size(clicks); ++i) {
    header->sectionClicked(clicks[i].column);
    EXPECT_EQ(rows(), clicks[i].order) << "click " << i;
  }

  // A change while sorted keeps the sort.
  OnOtherThread(manager_, [&](Transaction& t) { t.Append(MakeProperty({u"10.0.0.5", u"AA"})); });
  list_.Update();
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::u16string>{u"B", u"B", u"AA", u"A", u"A"}));
}

TEST_F(EntryListTest, UnreadColumnShowsItsImages) {
  UI::EntryListCtrl list;
  list.SetSource(&source_);
  list.AddColumn(UI::EntryListCtrl::CreateColumn("UnreadIconColumn", source_, 36));
  const auto ids = AppendAll(manager_, {{u"10.0.0.1"}, {u"10.0.0.2"}});
  OnOtherThread(manager_, [&](Transaction& t) {
    auto entry = std::make_shared<Entry>(manager_.GetEntryDB().GetEntry(ids[1]));
    auto log = entry->GetEventLog();
    log->Append(
        EventProperty(u"Scan", u"page", std::nullopt, std::nullopt, RSS::EventTime("Tue, 10 Jun 2008 04:00:00 GMT")));
    entry->SetEventLog(log);
    t.SetEntry(entry);
  });
  list.Update();
  EXPECT_TRUE(list.HasImageList());
  EXPECT_FALSE(list.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
  EXPECT_TRUE(list.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).isNull());
  // Fewer unread first; the entry with an unread event shows the coloured image.
  list.findChild<QHeaderView*>()->sectionClicked(0);
  EXPECT_EQ(list.GetSelectedRow(), -1);
  EXPECT_EQ((*list.GetKeys())[0], ids[1]) << "descending: most unread first";
  EXPECT_THROW(UI::EntryListCtrl::CreateColumn("NoSuchColumn", source_, 1), std::invalid_argument);
}

// A window observing the entry manager refreshes on the GUI thread after a change on another.
class CountingView : public UI::View<QWidget> {
 public:
  int updates = 0;
  std::thread::id thread;

 protected:
  void OnUpdate() override {
    ++updates;
    thread = std::this_thread::get_id();
  }
};

TEST(View, NoticesFromTheNotifyThreadRunOnTheGuiThread) {
  EntryManager manager;
  ConfigSnapshot::ENTRY_MAX = 3;
  // Observes after the view, so its notice of a change arrives after any notice of the view.
  CountingView witness;
  const auto noticed = [&](const std::function<void(Transaction&)>& change) {
    const int before = witness.updates;
    OnOtherThread(manager, change);
    return QTest::qWaitFor([&] { return witness.updates > before; }, 5000);
  };
  {
    CountingView view;
    view.SetModel(&manager);
    witness.SetModel(&manager);
    QTest::qWait(0);
    const int before = view.updates;
    OnOtherThread(manager, [](Transaction& t) { t.Append(MakeProperty({u"10.0.0.9"})); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.updates > before; }, 5000));
    EXPECT_EQ(view.thread, std::this_thread::get_id());
    view.SetModel(nullptr);
    const int detached = view.updates;
    ASSERT_TRUE(noticed([](Transaction& t) { t.Append(MakeProperty({u"10.0.0.10"})); }));
    EXPECT_EQ(view.updates, detached);
    view.SetModel(&manager);
  }  // destroyed while observing: it leaves the manager
  EXPECT_TRUE(noticed([](Transaction& t) { t.Append(MakeProperty({u"10.0.0.11"})); }));
}

TEST(SingletonWnd, OneWindowAtATimeAndNoneOnceClosedForGood) {
  UI::SingletonWnd<QDialog> holder;
  int made = 0;
  const auto make = [&] {
    ++made;
    return new QDialog;
  };
  QDialog* first = holder.Open(make);
  EXPECT_EQ(holder.Open(make), first);
  EXPECT_EQ(made, 1);
  first->reject();  // Cancel or Escape
  EXPECT_TRUE(QTest::qWaitFor([&] { return holder.Get() == nullptr; }, 2000));
  QDialog* second = holder.Open(make);
  EXPECT_EQ(made, 2);
  second->accept();
  EXPECT_TRUE(QTest::qWaitFor([&] { return holder.Get() == nullptr; }, 2000));
  holder.Open(make);
  holder.CloseForGood();
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(holder.Open(make), nullptr);
}

TEST(SingletonWnd, ClosedForGoodUnderItsModalTheModalIsCancelledAndTheWindowGoesAfterIt) {
  UI::SingletonWnd<QDialog> holder;
  const QPointer<QDialog> window = holder.Open([] { return new QDialog; });
  {
    QDialog modal(window);  // on the stack, as the windows open their sheets and boxes
    QTimer::singleShot(0, [&] { holder.CloseForGood(); });
    QTimer::singleShot(10000, &modal, [&] { modal.done(2); });  // a modal left running fails here
    EXPECT_EQ(modal.exec(), QDialog::Rejected);
    EXPECT_EQ(holder.Get(), nullptr);
    ASSERT_FALSE(window.isNull()) << "not under the modal's caller";
    EXPECT_FALSE(window->isVisible());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(GuardHandler, FailuresShowTheUnsupportedOperationBoxAndReportedOnesNone) {
  std::vector<std::u16string> shown;
  platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& request) {
    shown.push_back(request.text);
    return IDOK;
  });
  UI::GuardHandler(nullptr, [] { throw std::runtime_error("model failed"); });
  UI::GuardHandler(nullptr, [] { throw UI::UserException(); });
  UI::GuardHandler(nullptr, [] {});
  platform::SetMessageBoxHook({});
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"An unsupported operation was attempted."}));
}

}  // namespace
