/*
 * Runs a tabbed modal dialog whose content comes from a caller's sheet function and page
 * procedures. Run sets the order: the sheet function adds pages through the callback in info_,
 * then fills in the header; after that, tab and button signals become notifications to the pages
 * until the dialog closes and Finish sends the farewells. The callback gets a plain handle, which
 * is looked up among the open sheets before it is used. Tab i shows pages_[i], and a page is set
 * up when first shown, so one that was never shown is left out of apply, reset and destroy.
 */
#include "property_sheet.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/dialog_table.h"
#include "platform/error.h"
#include "platform/qt_text.h"
#include "platform/window_messages.h"

namespace compstui {

namespace {

// Filled by the constructor and emptied by the destructor; membership is what makes a handle
// valid.
std::set<const PropertySheet*>& OpenSheets() {
  static std::set<const PropertySheet*> sheets;
  return sheets;
}

// A template id: the low word of an integer resource; 0 for a template given by name.
UINT TemplateId(LPCWSTR name) {
  const auto value = reinterpret_cast<ULONG_PTR>(name);
  // 200 gives 200, while 0x10000 or above is a pointer to a name and gives 0, which AddPage
  // refuses.
  return value != 0 && value <= 0xFFFF ? static_cast<UINT>(value) : 0;
}

// Null and integer resource ids fall at or below 0xFFFF and must not be read as strings.
bool IsText(LPCWSTR text) { return reinterpret_cast<ULONG_PTR>(text) > 0xFFFF; }

HWND Handle(QWidget* widget) { return static_cast<HWND>(widget); }

}  // namespace

struct PropertySheet::Page {
  // Sized at run time, because a caller's dwSize may exceed the structure known here.
  std::vector<BYTE> record;  // the page's PROPSHEETPAGEW, then its PSPINFO
  const PROPSHEETPAGEW& Header() const { return *reinterpret_cast<const PROPSHEETPAGEW*>(record.data()); }
  QWidget* widget = nullptr;
  // Set by Show; without it a page gets no PSN_APPLY, PSN_RESET or WM_DESTROY.
  bool initialised = false;
};

PropertySheet::PropertySheet(QWidget* owner, PFNPROPSHEETUI function, LPARAM lParam)
    : QDialog(owner), function_(function) {
  setObjectName("PropertySheet");
  info_.cbSize = sizeof info_;
  info_.Version = 0x0100;
  info_.hComPropSheet = this;
  // Captures nothing, so that it converts to a plain function pointer; the sheet is found from the
  // handle instead. An unknown sheet or function code answers 0.
  info_.pfnComPropSheet = [](HANDLE sheet, UINT call, LPARAM first, LPARAM second) -> LONG_PTR {
    PropertySheet* target = FromHandle(sheet);
    if (target == nullptr) return 0;
    if (call == CPSFUNC_ADD_PROPSHEETPAGEW) return target->AddPage(reinterpret_cast<const PROPSHEETPAGEW*>(first));
    if (call == CPSFUNC_SET_RESULT) return target->SetResult(first, second);
    return 0;
  };
  info_.lParamInit = lParam;

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("Tabs");
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QDialogButtonBox::Ok);
  ok_->setObjectName("IDOK");
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  cancel_->setObjectName("IDCANCEL");
  apply_ = buttons->addButton(QDialogButtonBox::Apply);
  apply_->setObjectName("Apply");
  // Enabled by a page's PSM_CHANGED and disabled again once every shown page has applied.
  apply_->setEnabled(false);
  help_ = buttons->addButton(QDialogButtonBox::Help);
  help_->setObjectName("Help");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);

  connect(ok_, &QPushButton::clicked, this, [this] {
    if (ApplyPages()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    for (auto& page : pages_)
      if (page->initialised) Notify(*page, PSN_RESET);
    reject();
  });
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyPages(); });
  connect(help_, &QPushButton::clicked, this, [this] {
    if (Page* page = CurrentPage()) Notify(*page, PSN_HELP);
  });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { Show(index); });
  OpenSheets().insert(this);
}

PropertySheet::~PropertySheet() {
  // Taken out first: if Finish still has calls to make from here, a callback with this handle
  // already answers 0.
  OpenSheets().erase(this);
  Finish();
}

PropertySheet* PropertySheet::FromHandle(HANDLE handle) {
  auto* sheet = static_cast<PropertySheet*>(handle);
  // Compares the pointer value only, so a handle of a closed sheet is never dereferenced.
  return OpenSheets().contains(sheet) ? sheet : nullptr;
}

LONG PropertySheet::Run(LPDWORD result) {
  info_.Reason = PROPSHEETUI_REASON_INIT;
  // A positive answer is not enough: without a page there is nothing to show. The sheet function
  // still gets its DESTROY on this path, and *result is left untouched.
  if (function_(&info_, info_.lParamInit) <= 0 || pages_.empty()) {
    Finish();
    SetLastError(ERROR_INVALID_DATA);
    return ERR_CPSUI_GETLASTERROR;
  }
  PROPSHEETUI_INFO_HEADER header{sizeof header, 0, nullptr, static_cast<HWND>(parentWidget()), nullptr, 0};
  info_.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  function_(&info_, reinterpret_cast<LPARAM>(&header));
  QString title = header.pTitle != nullptr ? platform::gui::Q(std::u16string(header.pTitle)) : QString();
  // With the flag, "Printer" becomes "Printer Properties" and a missing title becomes "Properties"
  // alone.
  if ((header.Flags & PSUIHDRF_PROPTITLE) != 0)
    title = title.isEmpty() ? tr("Properties") : title + " " + tr("Properties");
  setWindowTitle(title);
  apply_->setVisible((header.Flags & PSUIHDRF_NOAPPLYNOW) == 0);

  // Called by hand, since AddPage adds tabs with signals blocked and currentChanged has not fired
  // for the first one.
  Show(0);
  // On the application, the filter sees events for every widget, including controls deep inside a
  // page; PageOf sorts out those that belong to this sheet.
  qApp->installEventFilter(this);
  const bool accepted = exec() == QDialog::Accepted;
  qApp->removeEventFilter(this);
  // Comes before Result is read, so a value the sheet function stores during DESTROY still reaches
  // the caller.
  Finish();
  if (result != nullptr) *result = static_cast<DWORD>(info_.Result);
  return accepted ? CPSUI_OK : CPSUI_CANCEL;
}

// Pages get WM_DESTROY and the sheet function DESTROY, once.
void PropertySheet::Finish() {
  // Both Run and the destructor come through here; the flag keeps the farewells to one round.
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& page : pages_)
    if (page->initialised) page->Header().pfnDlgProc(Handle(page->widget), WM_DESTROY, 0, 0);
  info_.Reason = PROPSHEETUI_REASON_DESTROY;
  function_(&info_, 0);
}

LONG_PTR PropertySheet::AddPage(const PROPSHEETPAGEW* header) {
  // The lower bound makes every field readable, the upper one limits how much is copied from the
  // caller.
  if (header == nullptr || header->dwSize < sizeof(PROPSHEETPAGEW) || header->dwSize > 4096 ||
      header->pfnDlgProc == nullptr)
    return 0;
  const UINT templateId = TemplateId(header->pszTemplate);
  if (templateId == 0) return 0;
  QWidget* widget = platform::gui::CreateDialogFromTemplate(header->hInstance, templateId, nullptr);
  if (widget == nullptr) return 0;
  auto page = std::make_unique<Page>();
  // With dwSize 96 the record has 96 + 32 = 128 bytes and the PSPINFO starts at offset 96, where
  // the procedure finds it by adding dwSize.
  page->record.resize(header->dwSize + sizeof(PSPINFO));
  std::memcpy(page->record.data(), header, header->dwSize);
  PSPINFO info{sizeof(PSPINFO), 0, this, page.get(), info_.pfnComPropSheet};
  std::memcpy(page->record.data() + header->dwSize, &info, sizeof info);
  page->widget = widget;
  // A page placed by its template's units keeps the template's size; the sheet fits the largest.
  if (widget->layout() == nullptr) widget->setMinimumSize(widget->size());
  const bool titled = (header->dwFlags & PSP_USETITLE) != 0 && IsText(header->pszTitle);
  const QString title = titled ? platform::gui::Q(std::u16string(header->pszTitle)) : widget->windowTitle();
  Page* added = page.get();
  pages_.push_back(std::move(page));
  // The first tab added becomes current and would emit currentChanged, which would send
  // WM_INITDIALOG while the sheet function is still in INIT, before the header is asked for.
  const QSignalBlocker quiet(tabs_);
  tabs_->addTab(widget, title);
  return reinterpret_cast<LONG_PTR>(added);
}

LONG_PTR PropertySheet::SetResult(LPARAM page, LRESULT result) {
  SETRESULT_INFO info{sizeof info, 0, reinterpret_cast<HANDLE>(page), result};
  info_.Reason = PROPSHEETUI_REASON_SET_RESULT;
  return function_(&info_, reinterpret_cast<LPARAM>(&info));
}

LRESULT PropertySheet::WindowMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != PSM_CHANGED) return 0;
  // PageOf walks up from wParam, so it has to be a live object: the page itself or a control in
  // it. One outside the pages changes nothing.
  if (PageOf(reinterpret_cast<QObject*>(wParam)) != nullptr) apply_->setEnabled(true);
  return 0;
}

PropertySheet::Page* PropertySheet::PageOf(const QObject* object) const {
  for (const auto& page : pages_)
    for (const QObject* up = object; up != nullptr; up = up->parent())
      if (up == page->widget) return page.get();
  return nullptr;
}

PropertySheet::Page* PropertySheet::CurrentPage() const {
  const int index = tabs_->currentIndex();
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index].get() : nullptr;
}

// A page is initialised the first time it is shown and told each time it becomes active.
void PropertySheet::Show(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  Page& page = *pages_[index];
  if (!page.initialised) {
    // Set before the call, so a procedure that causes its page to be shown again does not get a
    // second WM_INITDIALOG.
    page.initialised = true;
    page.Header().pfnDlgProc(Handle(page.widget), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(page.record.data()));
  }
  Notify(page, PSN_SETACTIVE);
  help_->setEnabled((page.Header().dwFlags & PSP_HASHELP) != 0);
}

LONG_PTR PropertySheet::Notify(Page& page, UINT code) {
  PSHNOTIFY notice{{Handle(this), 0, code}, 0};
  // Cleared first, or a refusal left from an earlier notification would be read as the answer to
  // this one. The procedure's own return value is not used.
  SetWindowLongPtrW(Handle(page.widget), DWLP_MSGRESULT, PSNRET_NOERROR);
  page.Header().pfnDlgProc(Handle(page.widget), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  return GetWindowLongPtrW(Handle(page.widget), DWLP_MSGRESULT);
}

// Every page that was shown applies; one that refuses keeps the sheet open and is shown.
bool PropertySheet::ApplyPages() {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i]->initialised) continue;
    // Pages apply in tab order: if the second refuses, the first has already applied and is asked
    // again at the next attempt.
    const LONG_PTR answer = Notify(*pages_[i], PSN_APPLY);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      // Switching to another tab runs Show and so sends PSN_SETACTIVE; if the refusing page is
      // already current, nothing is sent.
      tabs_->setCurrentIndex(static_cast<int>(i));
      return false;
    }
  }
  apply_->setEnabled(false);
  return true;
}

bool PropertySheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu && event->type() != QEvent::KeyPress) return false;
  Page* page = PageOf(watched);
  if (page == nullptr || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  const DLGPROC procedure = page->Header().pfnDlgProc;
  if (event->type() == QEvent::ContextMenu) {
    const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
    // A group box, like the page, passes the click on: the page finds the control under it.
    QWidget* control = qobject_cast<QGroupBox*>(widget) != nullptr ? page->widget : widget;
    procedure(Handle(page->widget), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), MAKELPARAM(at.x(), at.y()));
    return true;
  }
  // Other keys go on to the widget; only F1 is consumed.
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
  const QPoint at = QCursor::pos();
  // The control id is the widget's object name read as a number: "1301" gives 1301, a name that is
  // not a number gives 0. The point is the mouse position, not the widget's.
  HELPINFO help{sizeof help, HELPINFO_WINDOW, widget->objectName().toInt(), Handle(widget), 0, {at.x(), at.y()}};
  procedure(Handle(page->widget), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  return true;
}

}  // namespace compstui
