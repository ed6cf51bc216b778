/*
 * Runs the dialog that lists the monitored entries and lets the user switch, remove, add or
 * configure them. The constructor builds the controls, fills the list and only then registers for
 * model changes, which come back through OnUpdate and Refresh. Button handlers take the selected
 * id and look the entry up again under a lock or transaction, since it may have gone in the
 * meantime. Switching edits copies of entries and stores them through the transaction, never
 * touching the database's own objects.
 */
#include "UI/EntryManagerDlg.h"

#include <QItemSelectionModel>
#include <stdexcept>

#include "IS/InformationServer.h"
#include "System/ConfigSnapshot.h"
#include "UI/Controls.h"
#include "UI/EntryConfigSheet.h"
#include "UI/EntryListCtrl.h"
#include "UI/EntryWizard.h"
#include "UI/Handler.h"
#include "UI/Message.h"
#include "UI/Resources.h"
#include "UI/Shell.h"
#include "UI/Utility.h"

namespace Watchpost::UI {
namespace {

using namespace Controls;
using MonitoredEntry::EntryManager;

constexpr UINT kCapacityExceeded = 120;

// Sets an entry copy's monitoring switch.
void SetMonitoring(MonitoredEntry::Entry& entry, bool monitoring) {
  MonitoredEntry::EntryProperty property = entry.GetProperty();
  property.SetMonitoring(monitoring);
  entry.SetProperty(property);
}

}  // namespace

// The control pointers are null until CreateControls has run, and Initialize relies on them.
struct EntryManagerDlg::Pimpl {
  EntryManagerDlg& dialog;
  EntryManager& manager;
  EntryListSource source;
  EntryListCtrl* list = nullptr;
  QPushButton* changeStatus = nullptr;
  QPushButton* notification = nullptr;
  QPushButton* remove = nullptr;
  QPushButton* detail = nullptr;

  Pimpl(EntryManagerDlg& d, EntryManager& m) : dialog(d), manager(m), source(m) {}

  void CreateControls() {
    list = Make<EntryListCtrl>(dialog, "1082", 7, 7, 365, 146);
    // The buttons are wide enough for their texts in the platform's face.
    changeStatus = Button(dialog, "1055", 378, 7, 92, 14, 191);
    notification = Button(dialog, "1054", 378, 25, 92, 14, 188);
    Button(dialog, "1083", 378, 50, 92, 14, 187);
    remove = Button(dialog, "1053", 378, 68, 92, 14, 190);
    detail = Button(dialog, "1052", 378, 86, 92, 14, 189);
    QPushButton* close = Button(dialog, "IDOK", 378, 139, 92, 14, 192);
    close->setDefault(true);
    // The size leaves a margin of 7 units: the buttons end at 378 + 92 = 470 of 477, the list at 7
    // + 146 = 153 of 160.
    dialog.setFixedSize(platform::gui::DialogUnitRect(dialog, 0, 0, 477, 160).size());

    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::close);
    Handle(changeStatus, &Pimpl::OnChangeStatus);
    Handle(notification, &Pimpl::OnNotificationItems);
    Handle(&GetDlgItem<QPushButton>(dialog, "1083"), &Pimpl::OnAdd);
    Handle(remove, &Pimpl::OnRemove);
    Handle(detail, &Pimpl::OnDetailSettings);
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog,
                     [this] { GuardHandler(&dialog, [this] { UpdateButtons(); }); });
  }

  void Handle(QPushButton* button, void (Pimpl::*handler)()) {
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [this, handler] { GuardHandler(&dialog, [this, handler] { (this->*handler)(); }); });
  }

  void Initialize() {
    dialog.setWindowTitle(Text(126));
    SetWindowIcon(dialog);
    list->SetSource(&source);
    const std::vector<int> widths = LoadColumnWidths(resources::IDS_COLUMN_WIDTHS_ENTRY_LIST);
    const char* const columns[] = {"MFPNameColumn", "StatusColumn", "UserNameColumn", "EnableNoticeColumn"};
    // Widths and columns are paired by position, so a short list has to stop here before widths[i]
    // reads past its end; surplus widths are ignored.
    if (widths.size() < std::size(columns)) throw std::runtime_error("text 106 holds fewer than four widths");
    for (std::size_t i = 0; i < std::size(columns); ++i)
      list->AddColumn(EntryListCtrl::CreateColumn(columns[i], source, widths[i]));
    Refresh();
  }

  // The buttons come second because they depend on the selection the list has after its update.
  void Refresh() {
    list->Update();
    UpdateButtons();
  }

  std::optional<ID> Selected() const {
    if (list->GetSelectedRow() < 0) return std::nullopt;
    return list->GetSelectedKey();
  }

  void UpdateButtons() {
    const std::optional<ID> selected = Selected();
    for (QPushButton* button : {changeStatus, remove, detail}) button->setEnabled(selected.has_value());
    bool monitored = false;
    if (selected) {
      const MonitoredEntry::EntryLock lock(manager);
      // The selection can still name an entry that was just erased, so Exists is asked before
      // GetEntry, under the same lock.
      monitored = manager.GetEntryDB().Exists(*selected) && manager.GetEntryDB().GetEntry(*selected).IsMonitoring();
    }
    notification->setEnabled(monitored);
  }

  void OnChangeStatus() {
    changeStatus->setEnabled(false);
    // The destructor enables the button again on each way out, early returns and exceptions
    // included.
    struct Reenable {
      QPushButton* button;
      ~Reenable() { button->setEnabled(true); }
    } reenable{changeStatus};
    const std::optional<ID> id = Selected();
    if (!id) return;
    {
      MonitoredEntry::Transaction transaction(manager);
      if (!manager.GetEntryDB().Exists(*id)) return;
      const MonitoredEntry::EntryPtr copy = manager.GetEntryDB().GetEntryCopy(*id);
      // Flips the copy only; from here on copy->IsMonitoring() tells the new state, so the search
      // for duplicates runs just when monitoring is being switched on.
      SetMonitoring(*copy, !copy->IsMonitoring());
      // One machine is monitored for one user at a time.
      if (copy->IsMonitoring()) {
        for (const MonitoredEntry::EntryPtr& other :
             transaction.Search(MonitoredEntry::Conditions::Duplicate<MonitoredEntry::Entry>(*copy))) {
          const MonitoredEntry::EntryPtr otherCopy = manager.GetEntryDB().GetEntryCopy(other->GetID());
          SetMonitoring(*otherCopy, false);
          // The others are switched off in the same transaction as the selected entry is switched
          // on, so one Commit covers both.
          transaction.SetEntry(otherCopy);
        }
      }
      MonitoredEntry::EntryProperty property = copy->GetProperty();
      // Drops an earlier state 2, which GetEntryStatus would go on showing as a connection error.
      property.SetSubscribeState(0);
      copy->SetProperty(property);
      transaction.SetEntry(copy);
      transaction.Commit();
    }
    // The block above has ended the transaction, so the wait does not run inside it.
    const WaitCursor wait;
    try {
      MonitoredEntry::WaitForEntryState(manager, *id);
    } catch (...) {
      // The wait just ends.
    }
  }

  void OnNotificationItems() {
    const std::optional<ID> id = Selected();
    if (!id) return;
    std::optional<MonitoredEntry::Distinction> target;
    {
      const MonitoredEntry::EntryLock lock(manager);
      if (!manager.GetEntryDB().Exists(*id)) return;
      // Takes what the call below needs while the lock is held, so that the call itself runs
      // without the lock.
      target = MonitoredEntry::Distinction(manager.GetEntryDB().GetEntry(*id).GetProperty());
    }
    IS::InformationServer::Create(target->GetMFP()).GetLoginURL(target->GetUser(), 4);
  }

  void OnAdd() {
    std::size_t count = 0;
    {
      const MonitoredEntry::EntryLock lock(manager);
      count = manager.Search().size();
    }
    // A count equal to the limit is refused: with a limit of 5, the fifth entry is the last. A
    // negative limit counts as 0, because casting -1 to size_t would give a huge number and let
    // every count through.
    if (count >= static_cast<std::size_t>(std::max(ConfigSnapshot::ENTRY_MAX, 0))) {
      Message::Show(&dialog, kCapacityExceeded, MB_ICONERROR);
      return;
    }
    EntryWizard::Wizard wizard(manager, &dialog);
    wizard.exec();
  }

  void OnRemove() {
    if (!Selected()) return;
    if (!Message::Affirmation(resources::IDS_CONFIRM_EXECUTE, &dialog)) return;
    // Reads the selection anew, as the list may have been refreshed while the question was open.
    const std::optional<ID> id = Selected();
    if (!id) return;
    {
      MonitoredEntry::Transaction transaction(manager);
      if (!manager.GetEntryDB().Exists(*id)) return;
      transaction.Erase(*id);
      transaction.Commit();
    }
    Refresh();  // at once; the change notice refreshes again
  }

  void OnDetailSettings() {
    const std::optional<ID> id = Selected();
    if (!id) return;
    EntryConfigSheet sheet(manager, *id, &dialog);
    sheet.exec();
  }
};

EntryManagerDlg::EntryManagerDlg(QWidget* parent)
    : View<QDialog>(parent), pimpl_(std::make_shared<Pimpl>(*this, Shell::RequireEntryManager())) {
  setObjectName("EntryManagerDlg");
  pimpl_->CreateControls();
  pimpl_->Initialize();
  // Comes last, so that no OnUpdate meets a list without its source and columns.
  SetModel(&pimpl_->manager);
}

EntryManagerDlg::~EntryManagerDlg() {
  // Ends the change notices first, so that no Refresh runs while the list loses its source.
  SetModel(nullptr);
  pimpl_->list->SetSource(nullptr);  // the list outlives the source while the window goes
}

void EntryManagerDlg::OnUpdate() {
  GuardHandler(this, [this] { pimpl_->Refresh(); });
}

}  // namespace Watchpost::UI
