/*
 * Edits one monitored entry, named by its ID, on a sheet of three tabs: machine, user and
 * monitoring settings. A page reads the entry when it is first shown, keeps its own working
 * values, and has the OK button judged again after a change. OK then writes the visited pages one
 * after the other, each in its own transaction that replaces only that page's part of the entry.
 * If the entry has been erased meanwhile, a page flags the sheet, which stops writing and closes
 * as rejected. User actions run inside GuardHandler(), which deals with their exceptions.
 */
#include "UI/EntryConfigSheet.h"

#include <QMetaObject>
#include <QTabWidget>
#include <limits>

#include "System/ConfigSnapshot.h"
#include "System/SystemError.h"
#include "UI/Controls.h"
#include "UI/DDX_Text.h"
#include "UI/Handler.h"
#include "UI/MachineFields.h"
#include "UI/Message.h"
#include "UI/SpinButtonCtrl.h"
#include "UI/Utility.h"
#include "Utility/SearchAgent.h"
#include "platform/format.h"
#include "platform/text.h"

namespace Watchpost::UI {
namespace {

using MonitoredEntry::OptionalInt;
using MonitoredEntry::OptionalText;
using namespace Controls;

// The one button number that EnableButton() acts on; other numbers are ignored.
constexpr int kIDOK = 1;

// `value` x `factor` as a 32-bit number; nothing when it leaves 32 bits.
std::optional<std::int32_t> Scaled(std::int32_t value, std::int64_t factor) {
  // The factor is 64 bits wide, so the product is made in 64 bits and can be compared before it is
  // narrowed. 35791 minutes give 2147460000 ms and fit; 35792 give 2147520000 and yield nothing.
  const std::int64_t product = value * factor;
  if (product < std::numeric_limits<std::int32_t>::min() || product > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(product);
}

QLineEdit* NumberEdit(QWidget& page, const char* name, int x, int y, int width) {
  QLineEdit* edit = Edit(page, name, x, y, width);
  SetDigitsOnly(*edit);
  return edit;
}

}  // namespace

// Converts what the page shows into stored units: 30 minutes become 1800000 ms and 10 seconds
// become 10000 ms. An unset field or an overflow gives nothing. Ranges are not judged here; the
// caller asks IsValid() of the result.
std::optional<MonitoredEntry::Config> MakeEntryConfig(const OptionalInt& logMax, const OptionalInt& intervalMinutes,
                                                      bool notice, const OptionalInt& eraseSeconds, bool eventRead,
                                                      bool deleteMsg) {
  if (!logMax || !intervalMinutes || !eraseSeconds) return std::nullopt;
  const auto interval = Scaled(*intervalMinutes, 60000);
  const auto eraseTime = Scaled(*eraseSeconds, 1000);
  if (!interval || !eraseTime) return std::nullopt;
  // Filled by position, so the order must follow the members of MonitoredEntry::Config. Several of
  // them share a type, and a swapped pair would still compile.
  return MonitoredEntry::Config{*logMax, *interval, notice, *eraseTime, eventRead, deleteMsg};
}

// The sheet

struct EntryConfigSheet::Pimpl {
  EntryConfigSheet& sheet;
  MonitoredEntry::EntryManager& manager;
  ID id;
  // Runs parallel to pages: the number at an index is the tab text of the page at that index.
  std::vector<UINT> tabTextIds{200, 201, 202};
  QTabWidget* tabs = nullptr;
  std::vector<EntryConfigPage*> pages;  // owned by the tab control: machine, user, settings
  // Marks the pages whose OnInitDialog() has been started. accept() writes only these, as the
  // others never read the entry and hold empty values.
  std::vector<bool> shown;
  QPushButton* ok = nullptr;
  // Set by a page that found its entry gone; accept() then writes no further page and rejects.
  bool erased = false;

  Pimpl(EntryConfigSheet& s, MonitoredEntry::EntryManager& m, const ID& i) : sheet(s), manager(m), id(i) {}

  // Initializes a page on its first visit. Later visits return early, because reading the entry
  // again would overwrite what the user has typed. The index is checked because a tab control
  // reports -1 when it has no current tab.
  void ShowPage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size() || shown[static_cast<std::size_t>(index)]) return;
    shown[static_cast<std::size_t>(index)] = true;
    GuardHandler(&sheet, [&] { pages[static_cast<std::size_t>(index)]->OnInitDialog(); });
  }
};

EntryConfigSheet::EntryConfigSheet(MonitoredEntry::EntryManager& manager, const ID& id, QWidget* parent)
    : QDialog(parent), pimpl_(std::make_shared<Pimpl>(*this, manager, id)) {
  setObjectName("EntryConfigSheet");
  Pimpl& p = *pimpl_;
  p.tabs = Make<QTabWidget>(*this, "AFX_IDC_TAB_CONTROL", 7, 7, 296, 170);
  p.pages = {new EntryConfigMFPDlg(manager, id), new EntryConfigUserDlg(manager, id),
             new EntryConfigSettingDlg(manager, id)};
  p.shown.assign(p.pages.size(), false);
  for (EntryConfigPage* page : p.pages) {
    // Has to be set before a page is initialized, since the page's calls to the sheet throw while
    // this pointer is null.
    page->sheet_ = this;
    p.tabs->addTab(page, page->windowTitle());
  }
  p.ok = Make<QPushButton>(*this, "IDOK", 198, 183, 50, 14);
  p.ok->setText("OK");
  p.ok->setDefault(true);
  auto* cancel = Make<QPushButton>(*this, "IDCANCEL", 253, 183, 50, 14);
  cancel->setText("Cancel");
  cancel->setAutoDefault(false);
  connect(p.ok, &QPushButton::clicked, this, &EntryConfigSheet::accept);
  connect(cancel, &QPushButton::clicked, this, &EntryConfigSheet::reject);
  // Connected after the tabs were added, because adding the first tab already changes the current
  // index. The first page is therefore read in showEvent() and not during construction.
  connect(p.tabs, &QTabWidget::currentChanged, this, [this](int index) { pimpl_->ShowPage(index); });
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 310, 204).size());

  setWindowTitle(Text(147));
  SetWindowIcon(*this);
  // Stops at the shorter of the two lists, so a text without a tab or a tab without a text does no
  // harm.
  for (std::size_t i = 0; i < p.tabTextIds.size() && static_cast<int>(i) < p.tabs->count(); ++i)
    p.tabs->setTabText(static_cast<int>(i), Text(p.tabTextIds[i]));
}

EntryConfigSheet::~EntryConfigSheet() = default;

// Initializes the page that is in front when the sheet appears. Showing the sheet again does
// nothing more, as ShowPage() remembers the page.
void EntryConfigSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  pimpl_->ShowPage(pimpl_->tabs->currentIndex());
}

// Pages not yet visited answer valid, because they have loaded nothing and will not be written; a
// tab the user never opened cannot hold OK back.
bool EntryConfigSheet::IsAllValidParams() const {
  for (const EntryConfigPage* page : pimpl_->pages)
    if (!page->IsValid()) return false;
  return true;
}

void EntryConfigSheet::EnableButton(int id, bool enable) {
  if (id == kIDOK) pimpl_->ok->setEnabled(enable);
}

void EntryConfigSheet::accept() {
  Pimpl& p = *pimpl_;
  // Pressing the button is not the only way to call this slot, so the state of OK is checked here
  // as well.
  if (!p.ok->isEnabled()) return;
  bool written = false;
  // The flag is set as the last step inside the guarded call, so it stays false when a page
  // throws. Pages written before the failure stay stored, since each one commits by itself.
  GuardHandler(this, [&] {
    // The erased flag is tested before each page, because the page just written may have been the
    // one that set it.
    for (std::size_t i = 0; i < p.pages.size() && !p.erased; ++i)
      if (p.shown[i]) p.pages[i]->OnOK();
    written = true;
  });
  if (!written) return;  // the failure was shown; the sheet stays open
  if (p.erased)
    QDialog::reject();
  else
    QDialog::accept();
}

// The page base

EntryConfigPage::EntryConfigPage(MonitoredEntry::EntryManager& manager, const ID& id) : manager_(manager), id_(id) {}

bool EntryConfigPage::IsAllValidParams() const {
  if (sheet_ == nullptr) ThrowNoParentWindow();
  return sheet_->IsAllValidParams();
}

void EntryConfigPage::EnableSheetButton(int id, bool enable) const {
  if (sheet_ == nullptr) ThrowNoParentWindow();
  sheet_->EnableButton(id, enable);
}

// The flag takes effect at once, but closing is queued until control returns to the event loop.
// Read() and Apply() call this while their lock or transaction is still held, and possibly while
// the sheet is just being shown.
void EntryConfigPage::OnErasedEntry() const {
  if (sheet_ == nullptr) ThrowNoParentWindow();
  sheet_->pimpl_->erased = true;
  QMetaObject::invokeMethod(sheet_, &QDialog::reject, Qt::QueuedConnection);
}

// Holds the lock over both the existence check and the read, so the two see the same state. The
// callback runs under that lock and gets a reference, so it should copy what it needs and return
// quickly. The answer false means that the entry is gone and the sheet is closing.
bool EntryConfigPage::Read(const std::function<void(const MonitoredEntry::EntryProperty&)>& read) const {
  const MonitoredEntry::EntryLock lock(manager_);
  if (!manager_.GetEntryDB().Exists(id_)) {
    OnErasedEntry();
    return false;
  }
  read(manager_.GetEntryDB().GetEntry(id_).GetProperty());
  return true;
}

// Changes a copy and stores it with SetEntry() and Commit(), so an exception from the callback
// leaves the stored entry untouched. An erased entry returns without a commit. A DuplicateEntry
// ends here, so accept() sees no failure and goes on to the next page.
void EntryConfigPage::Apply(const std::function<void(MonitoredEntry::Entry&)>& change) const {
  try {
    MonitoredEntry::Transaction transaction(manager_);
    if (!manager_.GetEntryDB().Exists(id_)) {
      OnErasedEntry();
      return;
    }
    const MonitoredEntry::EntryPtr copy = manager_.GetEntryDB().GetEntryCopy(id_);
    change(*copy);
    // The search runs on the changed copy, since a new machine address may be what makes it match
    // another entry. On a match the copy is still stored, but with its monitoring switched off.
    if (!transaction.Search(MonitoredEntry::Conditions::Duplicate<MonitoredEntry::Entry>(*copy)).empty()) {
      MonitoredEntry::EntryProperty property = copy->GetProperty();
      property.SetMonitoring(false);
      copy->SetProperty(property);
    }
    transaction.SetEntry(copy);
    transaction.Commit();
  } catch (const MonitoredEntry::DuplicateEntry&) {
    // That page's change is not stored.
  }
}

// The machine page

struct EntryConfigMFPDlg::Pimpl {
  EntryConfigMFPDlg& page;
  MachineFields fields;
  // True once the entry was read. Until then IsValid() answers true, so that empty fields do not
  // disable OK.
  bool loaded = false;
  std::optional<SearchAgent> agent;
  QPushButton* changeMachine = nullptr;

  explicit Pimpl(EntryConfigMFPDlg& p) : page(p) {}

  // Searching for a machine and typing one by hand exclude each other, so the button is off in
  // manual mode.
  void UpdateControls() {
    changeMachine->setEnabled(!fields.manual);
    fields.UpdateReadOnly();
  }

  // The order matters: the controls are read first, because the enabled states and the validity of
  // the page are both worked out from the values just read.
  void OnChange() {
    fields.UpdateData(page, true);
    UpdateControls();
    page.UpdateSheetButton();
  }

  // Reads the controls first, so the fields are current when the search is cancelled and this
  // returns. A communication failure gets its own message and leaves the fields as they were;
  // other exceptions go on to GuardHandler().
  void OnChangeMachine() {
    fields.UpdateData(page, true);
    agent = SearchAgent::Create(static_cast<HWND>(&page));
    try {
      if (!agent->ShowSearchDialog()) return;
    } catch (const bramble::communication_failure&) {
      Message::CommunicationError(&page);
      return;
    }
    fields.Take(agent->GetLastSelectedMachine());
    fields.UpdateData(page, false);
    UpdateControls();
    page.UpdateSheetButton();
  }
};

EntryConfigMFPDlg::EntryConfigMFPDlg(MonitoredEntry::EntryManager& manager, const ID& id)
    : EntryConfigPage(manager, id), pimpl_(std::make_shared<Pimpl>(*this)) {
  setObjectName("EntryConfigMFPDlg");
  setWindowTitle(Text(200));
  Pimpl& p = *pimpl_;
  MachineFields& f = p.fields;
  f.CreateControls(*this, kSheetMachineIds, 9, 30);
  p.changeMachine = Button(*this, "1084", 200, 7, 83, 14, 163);
  // The boxes use clicked, which only a user action emits, while textChanged of the edits also
  // fires when a program sets the text.
  for (QCheckBox* box : {f.manualBox, f.sslBox})
    connect(box, &QCheckBox::clicked, this, [this] { GuardHandler(this, [this] { pimpl_->OnChange(); }); });
  for (QLineEdit* edit : {f.hostEdit, f.httpEdit, f.httpsEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] { GuardHandler(this, [this] { pimpl_->OnChange(); }); });
  connect(p.changeMachine, &QPushButton::clicked, this,
          [this] { GuardHandler(this, [this] { pimpl_->OnChangeMachine(); }); });
}

bool EntryConfigMFPDlg::IsValid() const { return !pimpl_->loaded || pimpl_->fields.Machine().IsValid(); }

void EntryConfigMFPDlg::OnInitDialog() {
  Pimpl& p = *pimpl_;
  p.fields.manual = false;
  p.loaded = Read([&](const MonitoredEntry::EntryProperty& property) {
    p.fields.Take(property.GetMFP());
    // Set in addition to Take(); OnChangeMachine() calls Take() alone and does not touch this flag
    // itself.
    p.fields.ssl = property.GetMFP().GetSSL();
  });
  if (!p.loaded) return;
  p.fields.UpdateData(*this, false);
  p.UpdateControls();
  UpdateSheetButton();
}

// The machine is built once before the transaction starts. Only that part of the property is
// replaced, so what other pages have just stored is kept.
void EntryConfigMFPDlg::OnOK() {
  const MonitoredEntry::MFP machine = pimpl_->fields.Machine();
  Apply([&](MonitoredEntry::Entry& entry) {
    MonitoredEntry::EntryProperty property = entry.GetProperty();
    property.SetMFP(machine);
    entry.SetProperty(property);
  });
}

// The user page

struct EntryConfigUserDlg::Pimpl {
  OptionalText name;
  std::u16string id;
  // Follows the edit field at each change of its text, so IsValid() and OnOK() need not read the
  // control.
  std::u16string password;
  bool loaded = false;
  UserFields fields;
};

EntryConfigUserDlg::EntryConfigUserDlg(MonitoredEntry::EntryManager& manager, const ID& id)
    : EntryConfigPage(manager, id), pimpl_(std::make_shared<Pimpl>()) {
  setObjectName("EntryConfigUserDlg");
  setWindowTitle(Text(201));
  Pimpl& p = *pimpl_;
  p.fields.CreateControls(*this, kSheetUserIds, 10);
  connect(p.fields.passwordEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    GuardHandler(this, [&] {
      pimpl_->password = text.toStdU16String();
      UpdateSheetButton();
    });
  });
}

// An empty password is valid and so are 28 ASCII characters; 29 characters or a letter outside
// ASCII are not.
bool EntryConfigUserDlg::IsValid() const { return !pimpl_->loaded || IsValidPasswordText(pimpl_->password); }

void EntryConfigUserDlg::OnInitDialog() {
  Pimpl& p = *pimpl_;
  p.loaded = Read([&](const MonitoredEntry::EntryProperty& property) {
    const MonitoredEntry::User& user = property.GetUser();
    p.name = user.GetName();
    p.id = user.GetID();
    p.password = user.GetPassword().ToString();
  });
  if (!p.loaded) return;
  // An entry without a user name shows an empty field; the unset state itself stays in the page's
  // name.
  p.fields.Show(p.name.value_or(u""), p.id, p.password);
  UpdateSheetButton();
}

// Writes the password alone. The user is taken from the entry's current property, so the name and
// ID shown on this page are never written back.
void EntryConfigUserDlg::OnOK() {
  const MonitoredEntry::Password password(pimpl_->password);
  Apply([&](MonitoredEntry::Entry& entry) {
    MonitoredEntry::EntryProperty property = entry.GetProperty();
    MonitoredEntry::User user = property.GetUser();
    user.SetPassword(password);
    property.SetUser(user);
    entry.SetProperty(property);
  });
}

// The monitoring settings page

struct EntryConfigSettingDlg::Pimpl {
  EntryConfigSettingDlg& page;
  // The ranges of what the page shows: events, minutes and seconds.
  const std::int32_t logLower = 1;
  // The limits are read from the snapshot when the page is made and stay fixed while the sheet is
  // open. Milliseconds are divided into the units shown: 60000 and 3600000 ms become a range of 1
  // to 60 minutes.
  const std::int32_t logUpper = ConfigSnapshot::EVENT_LOG_MAX_LIMIT;
  const std::int32_t intervalLower = ConfigSnapshot::REGULAR_CHECK_INTERVAL_MS_MIN / 60000;
  const std::int32_t intervalUpper = ConfigSnapshot::REGULAR_CHECK_INTERVAL_MS_MAX / 60000;
  const std::int32_t eraseLower = ConfigSnapshot::POPUP_EVENT_ERASE_INTERVAL_MS_MIN / 1000;
  const std::int32_t eraseUpper = ConfigSnapshot::POPUP_EVENT_ERASE_INTERVAL_MS_MAX / 1000;

  // An empty edit leaves this unset, in which case Settings() yields nothing and the page is
  // invalid.
  OptionalInt logMax;
  OptionalInt interval;
  bool notice = false;
  OptionalInt eraseTime;
  bool eventRead = false;
  bool deleteMsg = false;
  bool loaded = false;

  QCheckBox* noticeBox = nullptr;
  QCheckBox* eventReadBox = nullptr;
  QCheckBox* deleteMsgBox = nullptr;
  QLineEdit* eraseEdit = nullptr;
  SpinButtonCtrl* eraseSpin = nullptr;
  std::vector<QLineEdit*> edits;

  explicit Pimpl(EntryConfigSettingDlg& p) : page(p) {}

  std::optional<MonitoredEntry::Config> Settings() const {
    return MakeEntryConfig(logMax, interval, notice, eraseTime, eventRead, deleteMsg);
  }

  bool UpdateData(bool save) {
    return UI::UpdateData(page, save, [&](DataExchange& dx) {
      DDX_Text(dx, "1064", logMax);
      DDX_Text(dx, "1065", interval);
      DDX_Text(dx, "1118", eraseTime);
      // Pairing each box with its variable lets one loop serve both directions of the exchange.
      const std::pair<QCheckBox*, bool*> boxes[] = {
          {noticeBox, &notice}, {eventReadBox, &eventRead}, {deleteMsgBox, &deleteMsg}};
      for (const auto& [box, value] : boxes) {
        if (dx.SaveAndValidate())
          *value = box->isChecked();
        else
          box->setChecked(*value);
      }
    });
  }

  // The erase time matters only with notices on, so it cannot be edited otherwise. It still goes
  // into Settings() and has to be valid either way.
  void UpdateControls() {
    eraseEdit->setReadOnly(!notice);
    eraseSpin->setEnabled(notice);
  }

  void OnChange() {
    UpdateData(true);
    UpdateControls();
    page.UpdateSheetButton();
  }

  void NumberRow(const char* label, const char* edit, const char* spin, const char* range, int y, UINT textId,
                 int lower, int upper, const QString& rangeText) {
    Label(page, label, 7, y + 2, 135, 8, Text(textId));
    QLineEdit* field = NumberEdit(page, edit, 145, y, 40);
    auto* spinner = Make<SpinButtonCtrl>(page, spin, 185, y, 9, 12);
    spinner->SetBuddy(field);
    spinner->SetRange(lower, upper);
    Label(page, range, 197, y + 2, 90, 8, rangeText);
    // The order of the calls fixes the indices: 0 is the event maximum, 1 the interval and 2 the
    // erase time. OnInitDialog() relies on there being these three.
    edits.push_back(field);
    // Compared as std::string, since comparing the two character pointers would compare addresses
    // and not the text.
    if (std::string(edit) == "1118") {
      eraseEdit = field;
      eraseSpin = spinner;
    }
  }
};

EntryConfigSettingDlg::EntryConfigSettingDlg(MonitoredEntry::EntryManager& manager, const ID& id)
    : EntryConfigPage(manager, id), pimpl_(std::make_shared<Pimpl>(*this)) {
  setObjectName("EntryConfigSettingDlg");
  setWindowTitle(Text(202));
  Pimpl& p = *pimpl_;
  const auto text = [](UINT id) { return platform::WideToUtf8(LoadLrcString(id)); };
  // The localized text is passed as an argument and not as the format, so a percent sign in it has
  // no effect. The temporary string behind c_str() lives until the whole call is finished.
  p.NumberRow("1096", "1064", "1108", "1098", 7, 150, p.logLower, p.logUpper,
              QString::fromStdString(platform::Format("(%s%d)", text(151).c_str(), p.logUpper)));
  p.NumberRow(
      "1097", "1065", "1109", "1099", 25, 152, p.intervalLower, p.intervalUpper,
      QString::fromStdString(platform::Format("%s(%d-%d)", text(153).c_str(), p.intervalLower, p.intervalUpper)));
  p.noticeBox = CheckBox(*this, "1058", 7, 45, 280, 10, 165);
  p.NumberRow("1117", "1118", "1119", "1120", 61, 204, p.eraseLower, p.eraseUpper,
              QString::fromStdString(platform::Format("%s(%d-%d)", text(203).c_str(), p.eraseLower, p.eraseUpper)));
  Label(*this, "1121", 17, 77, 270, 8, Text(205));
  p.eventReadBox = CheckBox(*this, "1122", 7, 93, 280, 10, 206);
  p.deleteMsgBox = CheckBox(*this, "1123", 7, 109, 280, 10, 207);

  for (QCheckBox* box : {p.noticeBox, p.eventReadBox, p.deleteMsgBox})
    connect(box, &QCheckBox::clicked, this, [this] { GuardHandler(this, [this] { pimpl_->OnChange(); }); });
  for (QLineEdit* edit : p.edits)
    connect(edit, &QLineEdit::textChanged, this, [this] { GuardHandler(this, [this] { pimpl_->OnChange(); }); });
}

// The ranges given to the spin buttons do not decide here; a typed number is judged by IsValid()
// of the converted settings. Unset fields and overflowing products count as invalid.
bool EntryConfigSettingDlg::IsValid() const {
  if (!pimpl_->loaded) return true;
  const auto settings = pimpl_->Settings();
  return settings && settings->IsValid();
}

void EntryConfigSettingDlg::OnInitDialog() {
  Pimpl& p = *pimpl_;
  p.loaded = Read([&](const MonitoredEntry::EntryProperty& property) {
    const MonitoredEntry::Config& settings = property.GetConfig();
    p.logMax = settings.LogMax;
    // Integer division keeps whole minutes: 1800000 ms shows as 30, which MakeEntryConfig()
    // multiplies back.
    p.interval = settings.Interval / 60000;
    p.notice = settings.Notice;
    p.eraseTime = settings.EraseTime / 1000;
    p.eventRead = settings.EventRead;
    p.deleteMsg = settings.DeleteMsg;
  });
  if (!p.loaded) return;
  {
    // Without the blockers, filling the first edit would fire OnChange(), which reads all controls
    // back. The interval edit would still be empty then, and the value just loaded for it would be
    // lost. The blockers end with this block, before the controls are updated.
    const QSignalBlocker blockers[] = {QSignalBlocker(p.edits[0]), QSignalBlocker(p.edits[1]),
                                       QSignalBlocker(p.edits[2])};
    p.UpdateData(false);
  }
  p.UpdateControls();
  UpdateSheetButton();
}

void EntryConfigSettingDlg::OnOK() {
  const auto settings = pimpl_->Settings();
  if (!settings) return;  // OK is disabled while the page is invalid
  Apply([&](MonitoredEntry::Entry& entry) {
    MonitoredEntry::EntryProperty property = entry.GetProperty();
    property.SetConfig(*settings);
    entry.SetProperty(property);
    // A lower maximum drops the oldest events.
    const std::shared_ptr<MonitoredEntry::EventLog> log = entry.GetEventLog();
    // The limit is kept twice, in the settings and in the log itself, so both are changed on the
    // same copy and stored by the one commit in Apply().
    log->SetMax(settings->LogMax);
    entry.SetEventLog(log);
  });
}

}  // namespace Watchpost::UI
