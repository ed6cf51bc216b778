/*
 * Builds one entry in a working property held by the wizard and appends it to the entry manager on
 * the last page. Next runs validatePage, which stores the page's input and then asks for the
 * following page, since the machine page learns its successor only while storing. Button states
 * travel the other way: a control's handler works out the flags, SetWizardButtons announces them
 * through completeChanged, and QWizard asks isComplete again. The pages share nothing but that
 * property, which they copy, change and store back.
 */
#include "UI/EntryWizard.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QListWidget>
#include <map>

#include "HTTP/Errors.h"
#include "IS/InformationServer.h"
#include "System/SystemError.h"
#include "UI/Config.h"
#include "UI/Controls.h"
#include "UI/DDX_Text.h"
#include "UI/Handler.h"
#include "UI/MachineFields.h"
#include "UI/Message.h"
#include "UI/Resources.h"
#include "UI/SpinButtonCtrl.h"
#include "UI/UserListCtrl.h"
#include "UI/Utility.h"
#include "Utility/SearchAgent.h"
#include "platform/format.h"
#include "platform/text.h"
#include "tavfhawk/tavfhawk.h"

namespace Watchpost::UI::EntryWizard {
namespace {

using MonitoredEntry::OptionalText;
using namespace Controls;

constexpr UINT kCaption = 104;
constexpr int kStepCount = 3;

}  // namespace

// The page base

Page::Page(int id, int step) : id_(id) {
  const std::string caption = platform::WideToUtf8(LoadLrcString(kCaption));
  title_ = QString::fromStdString(platform::Format("%s %d/%d", caption.c_str(), step, kStepCount));
  setMinimumSize(platform::gui::DialogUnitRect(*this, 0, 0, 290, 150).size());
}

Wizard& Page::GetWizard() const {
  auto* owner = dynamic_cast<Wizard*>(wizard());
  if (owner == nullptr) ThrowNoParentWindow();
  return *owner;
}

const MonitoredEntry::EntryProperty& Page::GetDefaultEntryProperty() {
  return Config::Instance().GetDefaultEntryProperty();
}
const MonitoredEntry::EntryProperty& Page::GetEntryProperty() const { return GetWizard().GetEntryProperty(); }
void Page::SetEntryProperty(const MonitoredEntry::EntryProperty& property) { GetWizard().SetEntryProperty(property); }

void Page::SetWizardButtons(int flags) {
  flags_ = flags;
  emit completeChanged();
}

Page& Page::GetPage(int id) const {
  auto* page = dynamic_cast<Page*>(GetWizard().page(id));
  if (page == nullptr) ThrowNoParentWindow();
  return *page;
}

void Page::OnSetActive() {
  UpdateWizardButtons();
  GetWizard().setWindowTitle(title_);
}

int Page::nextId() const { return GetNextPageID(); }

// QWizard calls this on Next and Finish and keeps the page when it returns false. An exception in
// the body leaves valid false, so a failed step does not move on. The next id is asked for after
// storing because MachineSelectPage sets its policy there; the commit page answers -1 and records
// no predecessor.
bool Page::validatePage() {
  bool valid = false;
  GuardHandler(this, [&] {
    if (!ValidateAndStore()) return;
    const int next = GetNextPageID();
    if (next > 0) GetPage(next).previous_ = id_;
    valid = true;
  });
  return valid;
}

// QWizard picks Next or Finish for a page from nextId being -1 or not, so either flag enables the
// one that is shown. kBack has no effect here.
bool Page::isComplete() const { return (flags_ & (kNext | kFinish)) != 0; }

// The machine page

struct MachineSelectPage::Pimpl {
  MachineSelectPage& page;
  SearchAgent::MFPList detected;
  MachineFields fields;
  // 0 leads to the user list, 1 and the starting 2 to the account page; ValidateAndStore sets 0 or
  // 1.
  int policy = 2;  // not asked yet

  QListWidget* list = nullptr;
  QPushButton* refresh = nullptr;

  explicit Pimpl(MachineSelectPage& p) : page(p) {}

  MonitoredEntry::MFP Machine() const { return fields.Machine(page.GetEntryProperty().GetMFP()); }

  // Keeps detected and the rows in step, because OnSelectionChanged uses the row as an index into
  // detected. The blocker stops the rebuild from calling that handler. A machine without a name is
  // listed by its host.
  void FillList() {
    detected = SearchAgent::Create(static_cast<HWND>(&page)).GetDetectedMachines();
    const QSignalBlocker blocker(list);
    list->clear();
    for (const MonitoredEntry::MFP& mfp : detected)
      list->addItem(QString::fromStdU16String(mfp.GetName().value_or(mfp.GetHost())));
  }

  // With manual set, the list and its refresh button are disabled. Next depends on the machine the
  // fields give at this moment, so this has to run after each change to them.
  void UpdateControls() {
    refresh->setEnabled(!fields.manual);
    list->setEnabled(!fields.manual);
    fields.UpdateReadOnly();
    page.SetWizardButtons(Machine().IsValid() ? kNext : 0);
  }

  // Reads the controls into the fields first, so that input which Take or Clear leaves alone is
  // kept, and writes the result back. No selection, or a row beyond detected, clears the fields.
  void OnSelectionChanged() {
    fields.UpdateData(page, true);
    const int row = list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().front());
    if (row < 0 || static_cast<std::size_t>(row) >= detected.size())
      fields.Clear();
    else
      fields.Take(detected[static_cast<std::size_t>(row)]);
    fields.UpdateData(page, false);
    UpdateControls();
  }

  void OnManual() {
    fields.UpdateData(page, true);
    fields.Clear();
    fields.UpdateData(page, false);
    UpdateControls();
  }

  void OnChange() {
    fields.UpdateData(page, true);
    UpdateControls();
  }

  // The returned array is freed unread; the rows come from FillList, which asks SearchAgent again.
  // When the call gives null, its error code goes to CheckError first, and an exception from there
  // would leave the old rows in place.
  void OnRefresh() {
    UINT count = 0;
    int error = FHA_ERROR_NONE;
    tagFHAMFPADDRW* found = FHAGetDetectedMFPAddrW(static_cast<HWND>(&page), 0, &count, &error);
    if (found != nullptr)
      FHAFreeMFPAddrW(found);
    else
      SearchAgent::CheckError(error);
    FillList();
  }
};

MachineSelectPage::MachineSelectPage() : Page(107, 1), pimpl_(std::make_shared<Pimpl>(*this)) {
  setObjectName("MachineSelectPage");
  Pimpl& p = *pimpl_;
  MachineFields& f = p.fields;
  Label(*this, "1040", 7, 4, 200, 8, Text(110));
  p.list = Make<QListWidget>(*this, "1023", 7, 15, 200, 50);
  p.refresh = Button(*this, "1041", 213, 15, 70, 14, 186);
  f.CreateControls(*this, kWizardMachineIds, 70, 84);

  const auto guarded = [this](void (Pimpl::*handler)()) {
    return [this, handler] { GuardHandler(this, [this, handler] { (pimpl_.get()->*handler)(); }); };
  };
  connect(p.list, &QListWidget::itemSelectionChanged, this, guarded(&Pimpl::OnSelectionChanged));
  connect(f.manualBox, &QCheckBox::clicked, this, guarded(&Pimpl::OnManual));
  connect(f.sslBox, &QCheckBox::clicked, this, guarded(&Pimpl::OnChange));
  for (QLineEdit* edit : {f.hostEdit, f.httpEdit, f.httpsEdit})
    connect(edit, &QLineEdit::textChanged, this, guarded(&Pimpl::OnChange));
  connect(p.refresh, &QPushButton::clicked, this, guarded(&Pimpl::OnRefresh));
}

// Runs after the page has joined the wizard, because UpdateControls reads the working entry
// through it. The SSL choice comes from the default entry and is set after Clear, so that Clear
// cannot undo it.
void MachineSelectPage::OnInitDialog() {
  Pimpl& p = *pimpl_;
  p.FillList();
  p.fields.Clear();
  p.fields.ssl = GetDefaultEntryProperty().GetMFP().GetSSL();
  p.fields.UpdateData(*this, false);
  p.UpdateControls();
}

int MachineSelectPage::GetNextPageID() const { return pimpl_->policy == 0 ? 108 : 109; }

void MachineSelectPage::UpdateWizardButtons() { pimpl_->UpdateControls(); }

// A client that cannot be created gives the communication message and keeps the page. An HTTP
// error while reading the settings does not: the policy becomes 1 and the user types the account.
// A SecurityPolicy of 0 leads to page 108, any other value, such as 3, to page 109. The working
// entry is changed only after both steps.
bool MachineSelectPage::ValidateAndStore() {
  Pimpl& p = *pimpl_;
  const MonitoredEntry::MFP machine = p.Machine();
  {
    const WaitCursor wait;
    std::optional<IS::InformationServer> client;
    try {
      client = IS::InformationServer::Create(machine);
    } catch (const std::exception&) {
      Message::CommunicationError(this);
      return false;
    }
    try {
      p.policy = IS::GetMachineSettings(*client)->SecurityPolicy == 0 ? 0 : 1;
    } catch (const HTTP::Error&) {
      p.policy = 1;
    }
  }
  MonitoredEntry::EntryProperty property = GetEntryProperty();
  property.SetMFP(machine);
  SetEntryProperty(property);
  return true;
}

// The user list page

struct UserSelectPage::Pimpl {
  UserSelectPage& page;
  UserListSource source;
  UserListCtrl* list = nullptr;
  std::u16string loadedHost;
  std::u16string name;
  std::u16string id;
  std::u16string password;
  UserFields fields;

  explicit Pimpl(UserSelectPage& p) : page(p) {}

  // Starts from the working entry's user, so that settings this page does not show are kept. An
  // empty name is stored as no name at all, not as an empty text.
  MonitoredEntry::User MakeUser() const {
    MonitoredEntry::User user = page.GetEntryProperty().GetUser();
    user.SetName(name.empty() ? OptionalText() : OptionalText(name));
    user.SetID(id);
    user.SetPassword(MonitoredEntry::Password(password));
    return user;
  }

  void ShowFields() { fields.Show(name, id, password); }

  void UpdateControls() {
    fields.passwordEdit->setReadOnly(list->GetSelectedRow() < 0);
    page.SetWizardButtons(MakeUser().IsValid() ? kBack | kNext : kBack);
  }

  // The scopes matter: the wait cursor ends before the no-users message, and the source's lock is
  // released before that message waits for the user. An HTTP error returns before the list is
  // updated.
  void Load() {
    {
      const WaitCursor wait;
      try {
        source.Load(page.GetEntryProperty().GetMFP());
      } catch (const HTTP::Error&) {
        Message::CommunicationError(&page);
        return;
      }
    }
    bool none = false;
    {
      const ScopedLock<UserListSource> lock(source);
      none = source.GetUsers().empty();
    }
    if (none) Message::NoRegisteredUsers(&page);
    list->Update();
  }

  void OnItemChanged() {
    if (list->GetSelectedRow() < 0) {
      name.clear();
      id.clear();
      password.clear();
    } else {
      // The key serves as an index into GetUsers, so Contains has to be asked first and under the
      // same lock as the access. If the user is no longer there, name and id stay as they were.
      const unsigned key = list->GetSelectedKey();
      const ScopedLock<UserListSource> lock(source);
      if (source.Contains(key)) {
        const IS::User& user = source.GetUsers()[key];
        name = platform::AnsiToWide(user.DisplayName);
        id = platform::AnsiToWide(user.UserName);
      }
    }
    ShowFields();
    UpdateControls();
  }
};

UserSelectPage::UserSelectPage() : Page(108, 2), pimpl_(std::make_shared<Pimpl>(*this)) {
  setObjectName("UserSelectPage");
  Pimpl& p = *pimpl_;
  Label(*this, "1027", 7, 4, 200, 8, Text(114));
  p.list = Make<UserListCtrl>(*this, "1022", 7, 15, 200, 75);
  QPushButton* refresh = Button(*this, "1028", 213, 15, 70, 14, 186);
  p.fields.CreateControls(*this, kWizardUserIds, 96);

  connect(refresh, &QPushButton::clicked, this, [this] {
    GuardHandler(this, [this] {
      pimpl_->Load();
      pimpl_->UpdateControls();
    });
  });
  connect(p.list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GuardHandler(this, [this] { pimpl_->OnItemChanged(); }); });
  connect(p.fields.passwordEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    GuardHandler(this, [&] {
      pimpl_->password = text.toStdU16String();
      pimpl_->UpdateControls();
    });
  });
}

UserSelectPage::~UserSelectPage() { pimpl_->list->SetSource(nullptr); }  // the list outlives the source

// The list gets its source before the columns, which are created on the same source. A column
// without a stored width gets 100, so a single stored width of 60 gives 60 and 100.
void UserSelectPage::OnInitDialog() {
  Pimpl& p = *pimpl_;
  p.list->SetSource(&p.source);
  const std::vector<int> widths = LoadColumnWidths(resources::IDS_COLUMN_WIDTHS_WIZARD_USER_LIST);
  const char* const columns[] = {"IndexColumn", "NameColumn"};
  for (std::size_t i = 0; i < std::size(columns); ++i)
    p.list->AddColumn(UserListCtrl::CreateColumn(columns[i], p.source, i < widths.size() ? widths[i] : 100));
  p.list->Update();
  p.ShowFields();
}

// Loads before the base call, because that works out the buttons from the selection the load
// leaves behind. Coming back with the same host keeps the list and the input.
void UserSelectPage::OnSetActive() {
  Pimpl& p = *pimpl_;
  const std::u16string host = GetEntryProperty().GetMFP().GetHost();
  if (host != p.loadedHost) {
    p.Load();
    p.loadedHost = host;
  }
  Page::OnSetActive();
}

void UserSelectPage::UpdateWizardButtons() { pimpl_->UpdateControls(); }

bool UserSelectPage::ValidateAndStore() {
  MonitoredEntry::EntryProperty property = GetEntryProperty();
  property.SetUser(pimpl_->MakeUser());
  SetEntryProperty(property);
  return true;
}

// The account page

struct UserInputPage::Pimpl {
  std::u16string id;
  std::u16string password;
  QLineEdit* idEdit = nullptr;
  QLineEdit* passwordEdit = nullptr;
};

UserInputPage::UserInputPage() : Page(109, 2), pimpl_(std::make_shared<Pimpl>()) {
  setObjectName("UserInputPage");
  Pimpl& p = *pimpl_;
  Label(*this, "1032", 7, 4, 270, 8, Text(107));
  Label(*this, "1042", 7, 24, 105, 8, Text(108));
  p.idEdit = Edit(*this, "1047", 115, 22, 168);
  Label(*this, "1043", 7, 42, 105, 8, Text(109));
  p.passwordEdit = Edit(*this, "1048", 115, 40, 168);
  p.passwordEdit->setEchoMode(QLineEdit::Password);
  for (QLineEdit* edit : {p.idEdit, p.passwordEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] {
      GuardHandler(this, [this] {
        pimpl_->id = pimpl_->idEdit->text().toStdU16String();
        pimpl_->password = pimpl_->passwordEdit->text().toStdU16String();
        UpdateWizardButtons();
      });
    });
}

// The text is checked before a Password is made from it, so an unacceptable password leaves only
// Back. The user here is a trial copy; the working entry changes in ValidateAndStore.
void UserInputPage::UpdateWizardButtons() {
  const Pimpl& p = *pimpl_;
  int buttons = kBack;
  if (IsValidPasswordText(p.password)) {
    MonitoredEntry::User user = GetEntryProperty().GetUser();
    user.SetID(p.id);
    user.SetPassword(MonitoredEntry::Password(p.password));
    if (user.IsValid()) buttons |= kNext;
  }
  SetWizardButtons(buttons);
}

bool UserInputPage::ValidateAndStore() {
  MonitoredEntry::EntryProperty property = GetEntryProperty();
  MonitoredEntry::User user = property.GetUser();
  user.SetID(pimpl_->id);
  user.SetPassword(MonitoredEntry::Password(pimpl_->password));
  property.SetUser(user);
  SetEntryProperty(property);
  return true;
}

// The commit page

CommitPage::CommitPage(MonitoredEntry::EntryManager& manager) : Page(110, 3), manager_(manager) {
  setObjectName("CommitPage");
  Label(*this, "1038", 7, 4, 270, 8, Text(105));
  QCheckBox* box = CheckBox(*this, "1039", 7, 24, 270, 10, 194);
  box->setChecked(selectNotification_);
  connect(box, &QCheckBox::toggled, this, [this](bool on) { selectNotification_ = on; });
}

// The duplicate search and the append are made in one transaction. A duplicate appends nothing,
// and the answer to message 182 decides whether the wizard closes. The transaction's scope ends
// before the wait for the subscription, so it is not held open meanwhile.
bool CommitPage::OnWizardFinish() {
  const MonitoredEntry::EntryProperty property = GetEntryProperty();
  std::optional<ID> added;
  {
    MonitoredEntry::Transaction transaction(manager_);
    if (transaction.Search(MonitoredEntry::Conditions::Duplicate<MonitoredEntry::EntryProperty>(property)).empty()) {
      added = transaction.Append(property);
      transaction.Commit();
    }
  }
  if (!added) return Message::Affirmation(182, this);
  if (!selectNotification_) return true;
  {
    const WaitCursor wait;
    try {
      MonitoredEntry::WaitForEntryState(manager_, *added);
    } catch (...) {
      // The wait just ends.
    }
  }
  // Reached also when the wait failed, since its exceptions are dropped.
  IS::InformationServer::Create(property.GetMFP()).GetLoginURL(property.GetUser(), 4);
  return true;
}

// The wizard

struct Wizard::Pimpl {
  MonitoredEntry::EntryManager& manager;
  MonitoredEntry::EntryProperty property = Page::GetDefaultEntryProperty();
  explicit Pimpl(MonitoredEntry::EntryManager& m) : manager(m) {}
};

Wizard::Wizard(MonitoredEntry::EntryManager& manager, QWidget* parent)
    : QWizard(parent), pimpl_(std::make_shared<Pimpl>(manager)) {
  setObjectName("EntryWizard");
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage);
  setWindowTitle(Text(kCaption));
  SetWindowIcon(*this);
  const std::map<QWizard::WizardButton, const char*> names = {{QWizard::BackButton, "ID_WIZBACK"},
                                                              {QWizard::NextButton, "ID_WIZNEXT"},
                                                              {QWizard::FinishButton, "ID_WIZFINISH"},
                                                              {QWizard::CancelButton, "IDCANCEL"}};
  for (const auto& [which, name] : names) button(which)->setObjectName(name);

  auto* machine = new MachineSelectPage();
  auto* users = new UserSelectPage();
  for (Page* page : std::initializer_list<Page*>{machine, users, new UserInputPage(), new CommitPage(manager)})
    setPage(page->GetID(), page);
  setStartId(107);
  // For an id without a page, such as -1, the cast gives null and nothing is activated.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    if (auto* active = dynamic_cast<Page*>(page(id))) GuardHandler(this, [active] { active->OnSetActive(); });
  });
  // Has to follow setPage: the machine page finds the working entry through its wizard, and
  // GetWizard throws without one.
  machine->OnInitDialog();
  users->OnInitDialog();
}

Wizard::~Wizard() = default;

const MonitoredEntry::EntryProperty& Wizard::GetEntryProperty() const { return pimpl_->property; }
void Wizard::SetEntryProperty(const MonitoredEntry::EntryProperty& property) { pimpl_->property = property; }

}  // namespace Watchpost::UI::EntryWizard
