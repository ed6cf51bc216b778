/*
 * Runs the event log viewer: two lists and a row of buttons, all driven by the entry selected on
 * the left. A selection or a change notice leads to OnEntrySelected, which points the event source
 * at the entry, sets buttons and texts, and reloads the event list. Button handlers read the
 * selection afresh and tolerate an entry that has vanished meanwhile. Controls must be created
 * before Initialize fills them, and the model is attached last, so an update finds a complete
 * dialog.
 */
#include "UI/EventLogDlg.h"

#include <QGroupBox>
#include <QItemSelectionModel>

#include "IS/InformationServer.h"
#include "Monitor/MonitorManagers.h"
#include "UI/Controls.h"
#include "UI/EntryListCtrl.h"
#include "UI/EventDlg.h"
#include "UI/EventListCtrl.h"
#include "UI/Handler.h"
#include "UI/Resources.h"
#include "UI/Shell.h"
#include "UI/Utility.h"

namespace Watchpost::UI {
namespace {

using namespace Controls;
using MonitoredEntry::EntryManager;

// Zero-based position of "TimeColumn" in the names that Initialize passes for the event list; it
// must follow any reordering there.
constexpr std::size_t kTimeColumn = 2;

// Widths are matched to names by position, and a name beyond the end of the loaded widths gets
// 100: with two widths and three names, the third column is 100 wide.
template <class List>
void AddColumns(List& list, typename List::Source& source, UINT widthsId, std::initializer_list<const char*> names) {
  list.SetSource(&source);
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  const std::vector<int> widths = LoadColumnWidths(widthsId);
  std::size_t i = 0;
  for (const char* name : names) {
    list.AddColumn(List::CreateColumn(name, source, i < widths.size() ? widths[i] : 100));
    ++i;
  }
}

}  // namespace

// Owns both sources, while the lists that read them are owned by the dialog as child widgets. The
// control pointers stay null until CreateControls has run.
struct EventLogDlg::Pimpl {
  EventLogDlg& dialog;
  EntryManager& manager;
  EntryListSource entrySource;
  EventListSource eventSource;
  EntryListCtrl* entries = nullptr;
  EventListCtrl* events = nullptr;
  QLabel* machineText = nullptr;
  QLabel* userText = nullptr;
  QPushButton* login = nullptr;
  QPushButton* allConfirm = nullptr;
  QPushButton* refresh = nullptr;

  Pimpl(EventLogDlg& d, EntryManager& m) : dialog(d), manager(m), entrySource(m), eventSource(m) {}

  void CreateControls() {
    entries = Make<EntryListCtrl>(dialog, "1050", 6, 6, 190, 216);
    Make<QGroupBox>(dialog, "IDC_STATIC", 204, 3, 371, 36);
    Label(dialog, "1100", 210, 12, 78, 8, Text(121));
    machineText = Label(dialog, "1102", 294, 15, 198, 8, {});
    Label(dialog, "1101", 210, 24, 78, 8, Text(122));
    userText = Label(dialog, "1103", 294, 24, 198, 8, {});
    login = Button(dialog, "1115", 498, 18, 72, 16, 195);
    allConfirm = Button(dialog, "1116", 390, 47, 100, 16, 196);
    refresh = Button(dialog, "1051", 498, 47, 72, 16, 186);
    events = Make<EventListCtrl>(dialog, "1066", 204, 69, 371, 153);
    QPushButton* close = Button(dialog, "IDOK", 498, 230, 72, 16, 192);
    close->setDefault(true);
    dialog.setFixedSize(platform::gui::DialogUnitRect(dialog, 0, 0, 580, 254).size());

    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::close);
    Handle(refresh, &Pimpl::OnRefresh);
    Handle(login, &Pimpl::OnLogin);
    Handle(allConfirm, &Pimpl::OnAllConfirm);
    QObject::connect(entries->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog,
                     [this] { GuardHandler(&dialog, [this] { OnEntrySelected(); }); });
    QObject::connect(events, &QAbstractItemView::doubleClicked, &dialog,
                     [this] { GuardHandler(&dialog, [this] { OnOpenDetails(); }); });
  }

  // Connects a button to a member function through GuardHandler, so an exception in the handler
  // does not reach Qt. The dialog is the context object, so the connection ends with it.
  void Handle(QPushButton* button, void (Pimpl::*handler)()) {
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [this, handler] { GuardHandler(&dialog, [this, handler] { (this->*handler)(); }); });
  }

  void Initialize() {
    dialog.setWindowTitle(Text(155));
    SetWindowIcon(dialog);
    AddColumns(*entries, entrySource, resources::IDS_COLUMN_WIDTHS_USER_LIST,
               {"UnreadIconColumn", "MFPNameColumn", "StatusColumn"});
    AddColumns(*events, eventSource, resources::IDS_COLUMN_WIDTHS_EVENT_LIST,
               {"UnreadIconColumn", "EventNameColumn", "TimeColumn", "InfoColumn"});
    events->SetSortColumn(kTimeColumn);
    entries->Update();
    // Called directly so that the right-hand side gets its first state even if filling the list
    // changed no selection.
    OnEntrySelected();
  }

  std::optional<ID> SelectedEntry() const {
    if (entries->GetSelectedRow() < 0) return std::nullopt;
    return entries->GetSelectedKey();
  }

  // The right-hand side for the selected entry.
  void OnEntrySelected() {
    const std::optional<ID> selected = SelectedEntry();
    // Set before events->Update() below, which reads its keys from this source; with no selection
    // the source yields no keys and the list empties.
    eventSource.SetEntry(selected);
    if (!selected) {
      for (QPushButton* button : {refresh, login, allConfirm}) button->setEnabled(false);
      machineText->clear();
      userText->clear();
    } else {
      // Held only to the end of this branch, so the reload of the event list below starts without
      // it.
      const MonitoredEntry::EntryLock lock(manager);
      if (!manager.GetEntryDB().Exists(*selected)) return;  // the next change notice brings it up to date
      const MonitoredEntry::Entry& entry = manager.GetEntryDB().GetEntry(*selected);
      refresh->setEnabled(entry.IsMonitoring());
      login->setEnabled(entry.IsMonitoring());
      allConfirm->setEnabled(entry.GetEventLogRef().GetUnreadCount() > 0);
      machineText->setText(QString::fromStdU16String(GetMachineText(entry.GetProperty().GetMFP())));
      userText->setText(QString::fromStdU16String(GetUserText(entry.GetProperty().GetUser())));
    }
    events->Update();
  }

  // Returns a copy made under the lock, so that OnRefresh and OnLogin can go on to the monitors or
  // the device without holding it. Empty when nothing is selected or the entry is gone.
  std::optional<MonitoredEntry::Distinction> SelectedDistinction() const {
    const std::optional<ID> selected = SelectedEntry();
    if (!selected) return std::nullopt;
    const MonitoredEntry::EntryLock lock(manager);
    if (!manager.GetEntryDB().Exists(*selected)) return std::nullopt;
    return MonitoredEntry::Distinction(manager.GetEntryDB().GetEntry(*selected).GetProperty());
  }

  void OnRefresh() {
    const std::optional<MonitoredEntry::Distinction> distinction = SelectedDistinction();
    Monitor::EventMonitorManager* monitors = Shell::GetEventMonitorManager();
    if (!distinction || monitors == nullptr) return;
    monitors->OnSignal(UpdateSignal(*distinction));  // outside the entry lock
  }

  void OnLogin() {
    const std::optional<MonitoredEntry::Distinction> distinction = SelectedDistinction();
    if (!distinction) return;
    IS::InformationServer::Create(distinction->GetMFP()).GetLoginURL(distinction->GetUser(), 3);
  }

  // Takes the keys as a snapshot, then locks anew for each event, so others can reach the database
  // in between. Every unread event gets a transaction of its own: of three events with one already
  // read, two are written. If an event vanishes midway, those already marked stay marked and the
  // button stays enabled.
  void OnAllConfirm() {
    if (!SelectedEntry()) return;
    std::unique_ptr<EventListSource::Container> keys;
    {
      const MonitoredEntry::EntryLock lock(manager);
      keys = eventSource.GetKeys();
    }
    for (const EventKey& key : *keys) {
      const MonitoredEntry::EntryLock lock(manager);
      if (!eventSource.Contains(key)) return;  // gone: All Confirm stays
      if (!manager.GetEntryDB().GetEntry(key.first).GetEventLogRef().GetEvent(key.second).IsRead())
        MarkRead(manager, key);
    }
    allConfirm->setEnabled(false);
  }

  // The details get a copy of the event made before it is marked read. Marking comes before
  // exec(), which reads the entry when it starts, so the unread count shown no longer includes
  // this event.
  void OnOpenDetails() {
    if (events->GetSelectedRow() < 0) return;
    const EventKey key = events->GetSelectedKey();
    const std::optional<MachineEvent::Event> event = MakeMachineEvent(manager, key);
    if (!event) return;
    EventDlg details(*event, &dialog);
    details.SetEntry(&manager, key.first, key.second);
    MarkRead(manager, key);
    details.exec();
  }
};

EventLogDlg::EventLogDlg(QWidget* parent)
    : View<QDialog>(parent), pimpl_(std::make_shared<Pimpl>(*this, Shell::RequireEntryManager())) {
  setObjectName("EventLogDlg");
  pimpl_->CreateControls();
  pimpl_->Initialize();
  SetModel(&pimpl_->manager);
}

EventLogDlg::~EventLogDlg() {
  // Detached first, so that no change notice calls OnUpdate while the lists are losing their
  // sources.
  SetModel(nullptr);
  // The lists outlive the sources while the window goes: they must not read them any more.
  pimpl_->entries->SetSource(nullptr);
  pimpl_->events->SetSource(nullptr);
}

// The entry list is refreshed first, because OnEntrySelected takes its key from that list's
// current selection.
void EventLogDlg::OnUpdate() {
  GuardHandler(this, [this] {
    pimpl_->entries->Update();
    pimpl_->OnEntrySelected();
  });
}

}  // namespace Watchpost::UI
