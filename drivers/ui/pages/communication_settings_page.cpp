/*
 * Keeps one number, the HTTP port in the sheet's fax settings, in step with a digits-only edit.
 * CommunicationSettingsPageProc finds the page by its window handle, has Initialise load the port
 * on WM_INITDIALOG and clamps it again on activation. Typing goes through PortEdited, which writes
 * straight into the shared record, so the page has nothing left to store when PSN_APPLY arrives.
 */
#include "communication_settings_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "dialog_toolkit.h"
#include "help.h"
#include "platform/dialog_units.h"
#include "platform/window_messages.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1008;
constexpr int kPortEdit = 1803;
constexpr INT kDefaultPort = 80;
constexpr INT kHighestPort = 65535;

QLineEdit* PortEdit(QWidget* page) { return ControlOf<QLineEdit>(page, kPortEdit); }

driverrecord::CommSettings& CommOf(SheetContext& context) { return context.faxSettings.CommSettings; }

}  // namespace

CommunicationSettingsPage::CommunicationSettingsPage(QWidget* parent) : SheetPage(parent) {
  setObjectName("CommunicationSettingsPage");
  setWindowTitle("Communication Settings");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 260, 216).size());
  MakeTextControl<QGroupBox>(this, 1801, "HTTP Port No.", 7, 7, 246, 36);
  auto* edit = MakeControl<QLineEdit>(this, kPortEdit, 16, 22, 50, 12);
  // A number edit: digits only.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  MakeTextControl<QLabel>(this, 1804, "(1-65535)", 72, 24, 60, 10);
  connect(edit, &QLineEdit::textEdited, this, [this] { PortEdited(); });
}

// A value past either end goes to the nearer bound: 0 becomes 1, 70000 becomes 65535. setText does
// not emit textEdited, so rewriting the edit here does not run PortEdited again.
void ClampHttpPort(QWidget* page, driverrecord::CommSettings& settings) {
  if (settings.HttpPort >= 1 && settings.HttpPort <= kHighestPort) return;
  settings.HttpPort = settings.HttpPort < 1 ? 1 : kHighestPort;
  if (QLineEdit* edit = PortEdit(page)) edit->setText(QString::number(settings.HttpPort));
}

void CommunicationSettingsPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  SetControlText(this, 1801, 12401);
  SetControlText(this, 1804, 12403);
  driverrecord::CommSettings& comm = CommOf(*context);
  // Unlike the clamp, loading replaces an out-of-range port with the default: a record holding 0
  // opens as 80, not as 1.
  if (comm.HttpPort < 1 || comm.HttpPort > kHighestPort) comm.HttpPort = kDefaultPort;
  shownPort_ = comm.HttpPort;
  QLineEdit* edit = PortEdit(this);
  edit->setText(QString::number(static_cast<DWORD>(comm.HttpPort)));
  // Five digits are enough for 65535 but still admit 99999, so the clamp stays necessary.
  edit->setMaxLength(5);
  ClampHttpPort(this, comm);
  ShowHelp(context, this, 0, kHelpInitialize, 0);
}

void CommunicationSettingsPage::PortEdited() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::CommSettings& comm = CommOf(*context);
  // An empty or unreadable edit reads as 0, which the clamp makes 1.
  comm.HttpPort = PortEdit(this)->text().toInt();
  ClampHttpPort(this, comm);
  // Compares numbers, not text: with 80 shown, typing 080 reads as 80 and reports no change.
  if (comm.HttpPort == shownPort_) return;
  shownPort_ = comm.HttpPort;
  Changed();
}

QWidget* MakeCommunicationSettingsPage(QWidget* parent) { return new CommunicationSettingsPage(parent); }

INT_PTR CommunicationSettingsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* page = dynamic_cast<CommunicationSettingsPage*>(PageOfHandle(window));
  if (page == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    // The shared handling sees the message before Initialise, which gives up when Context() is
    // null.
    DocumentPageMessage(window, message, wParam, lParam, kHelpContext);
    page->Initialise();
    return TRUE;
  }
  if (message == WM_DESTROY) {
    ShowHelp(page->Context(), page, 0, kHelpClose, 0);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    // The device sheet saves the port with its result; the page only reports that it agrees.
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    if (code == PSN_SETACTIVE) {
      if (SheetContext* context = page->Context()) ClampHttpPort(page, CommOf(*context));
      return TRUE;
    }
    if (code == PSN_APPLY) {
      page->ReportResultOk();
      // A notification's answer travels in DWLP_MSGRESULT; the TRUE returned below only says that
      // the message was handled.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
  }
  return DocumentPageMessage(window, message, wParam, lParam, kHelpContext) ? TRUE : FALSE;
}

}  // namespace qx71xpui
