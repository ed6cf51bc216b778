/*
 * Routes the window messages of the sheet's pages and their modal dialogs to shared handling.
 * WM_INITDIALOG must come first: it stores the page parameter record, through which later messages
 * reach the SheetContext. A document page enters at RunDocumentPage, which takes initialisation,
 * activation and destruction itself and hands the rest to DocumentPageMessage. Dialogs opened with
 * RunPageDialog receive the page's record as their lParam, and PageDialogMessage stores it, so
 * page and dialog work on the same context.
 */
#include "sheet_page.h"

#include "picture_panel.h"

#include <QPushButton>

#include "dialog_toolkit.h"
#include "help.h"
#include "platform/message_box_window.h"
#include "platform/module.h"
#include "platform/window_messages.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

constexpr UINT kAboutDialog = 106;
constexpr int kHelpButton = 9;
constexpr UINT kSaveFailedText = 12700;

// A dialog procedure's return value only says that the message was handled; the answer to a
// notification travels in DWLP_MSGRESULT, so both must be set.
INT_PTR AnswerNotice(HWND window, LONG_PTR result) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace

INT_PTR AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

SheetPage::SheetPage(QWidget* parent) : QWidget(parent) {}

void SheetPage::KeepPageRecord(LPARAM propSheetPage) {
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(propSheetPage);
  if (page == nullptr) return;
  // The PSPINFO lies directly behind the page structure. Its offset comes from the page's own
  // dwSize, because the structure's size varies with its version.
  info_ = reinterpret_cast<const PSPINFO*>(reinterpret_cast<const BYTE*>(page) + page->dwSize);
  parameters_ = reinterpret_cast<PageParameters*>(page->lParam);
  // Stored in the window as well, for GetPageContext, which has only an HWND to start from.
  SetWindowLongPtrW(static_cast<HWND>(this), DWLP_USER, reinterpret_cast<LONG_PTR>(parameters_));
}

SheetContext* SheetPage::Context() const {
  return parameters_ != nullptr ? reinterpret_cast<SheetContext*>(parameters_->UserData) : nullptr;
}

void SheetPage::Changed() {
  RefreshPictures(this);
  SendMessageW(GetParent(static_cast<HWND>(this)), PSM_CHANGED, reinterpret_cast<WPARAM>(this), 0);
}

void SheetPage::ReportResultOk() const {
  if (info_ != nullptr)
    info_->pfnComPropSheet(info_->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info_->hComPropSheet),
                           CPSUI_OK);
}

// Refresh comes before the search because isEnabled() has to reflect the restored settings. The
// ids are tried in the order given; if none is present and enabled, the focus stays where it is.
void DocumentPage::DefaultsRestored(std::initializer_list<int> focusIds) {
  Refresh();
  Changed();
  for (const int id : focusIds) {
    QWidget* control = ControlOf(this, id);
    if (control != nullptr && control->isEnabled()) {
      control->setFocus();
      return;
    }
  }
}

// The cast gives null both for a dead window and for a widget of another type, so callers need a
// single test.
SheetPage* PageOfHandle(HWND window) { return dynamic_cast<SheetPage*>(platform::gui::LiveWidget(window)); }

// Reads the window and not the widget, so it also serves dialogs, which are no SheetPage. Null
// until WM_INITDIALOG has stored the record.
SheetContext* GetPageContext(HWND window) {
  const auto* parameters = reinterpret_cast<const PageParameters*>(GetWindowLongPtrW(window, DWLP_USER));
  return parameters != nullptr ? reinterpret_cast<SheetContext*>(parameters->UserData) : nullptr;
}

bool DocumentPageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD helpContext) {
  SheetPage* page = PageOfHandle(window);
  if (page == nullptr) return false;
  switch (message) {
    case WM_INITDIALOG:
      page->KeepPageRecord(lParam);
      return true;
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      SheetContext* context = page->Context();
      if (notice->code == PSN_APPLY && context != nullptr) {
        // A failed save returns before ReportResultOk, so the sheet's result is not set to
        // CPSUI_OK and the user stays on this page.
        if (!ApplyDocumentSettings(*context)) {
          const std::u16string text = LoadUiText(kSaveFailedText);
          MessageBoxW(window, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
          return AnswerNotice(window, PSNRET_INVALID_NOCHANGEPAGE);
        }
        page->ReportResultOk();
        return AnswerNotice(window, PSNRET_NOERROR);
      }
      // Cancelling writes nothing here. FALSE is the notification's answer; the procedure itself
      // still returns TRUE.
      if (notice->code == PSN_RESET) return AnswerNotice(window, FALSE);
      if (notice->code == PSN_HELP) {
        ShowHelp(context, page, 0, kHelpTopic, helpContext);
        return true;
      }
      return false;
    }
    case WM_HELP:
      ShowHelp(page->Context(), page, lParam, kHelpWmHelp, 0);
      return true;
    case WM_CONTEXTMENU:
      // The position is packed as two signed 16-bit halves. The SHORT casts keep coordinates left
      // of or above the primary monitor negative: 0xFFF6 becomes -10, not 65526.
      ShowHelp(page->Context(), page, static_cast<LPARAM>(wParam), kHelpContextMenu, 0,
               QPoint(static_cast<SHORT>(lParam & 0xFFFF), static_cast<SHORT>((lParam >> 16) & 0xFFFF)));
      return true;
    default:
      return false;
  }
}

INT_PTR RunDocumentPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD helpContext) {
  auto* page = dynamic_cast<DocumentPage*>(PageOfHandle(window));
  if (page == nullptr) return FALSE;
  // The record has to be kept before Initialise runs, or Context() would still be null there.
  if (message == WM_INITDIALOG) {
    DocumentPageMessage(window, message, wParam, lParam, helpContext);
    page->Initialise();
    return TRUE;
  }
  // Pages edit one shared context, so a page reloads its controls each time it is shown.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) {
    page->Refresh();
    RefreshPictures(page);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    page->Destroy();
    return TRUE;
  }
  return DocumentPageMessage(window, message, wParam, lParam, helpContext) ? TRUE : FALSE;
}

ProcedureDialog::ProcedureDialog(QWidget* parent, const char* className, DLGPROC procedure)
    : QDialog(parent), procedure_(procedure) {
  setObjectName(className);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// Calls the procedure directly, without the message queue, so the command has been carried out on
// return. The lParam is 0: a procedure cannot learn the control's handle from it.
void ProcedureDialog::Command(int id) { procedure_(static_cast<HWND>(this), WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Leaves 6 units between the buttons: with x = 100, OK spans 100 to 150 and Cancel 156 to 206.
void ProcedureDialog::AddOkCancel(int x, int y) {
  auto* ok = MakeTextControl<QPushButton>(this, IDOK, "&OK", x, y, 50, 14);
  ok->setDefault(true);
  auto* cancel = MakeTextControl<QPushButton>(this, IDCANCEL, "&Cancel", x + 56, y, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { Command(IDOK); });
  connect(cancel, &QPushButton::clicked, this, [this] { Command(IDCANCEL); });
}

// QDialog sends Escape and the close box here. The base version is not called, so the dialog
// closes only when the procedure ends it.
void ProcedureDialog::reject() { Command(IDCANCEL); }

bool PageDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* dialog = platform::gui::LiveWidget(window);
  if (dialog == nullptr) return false;
  switch (message) {
    case WM_INITDIALOG: {
      // Must precede GetPageContext, which reads this slot.
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      SheetContext* context = GetPageContext(window);
      ShowHelp(context, dialog, 0, kHelpInitialize, 0);
      // A dialog's Help button offers only what a help file can show.
      EnableControl(dialog, kHelpButton, context != nullptr && HelpFileAvailable(context->printer));
      return false;  // the dialog's own initialisation follows
    }
    case WM_HELP:
      ShowHelp(GetPageContext(window), dialog, lParam, kHelpWmHelp, 0);
      return true;
    case WM_CONTEXTMENU:
      ShowHelp(GetPageContext(window), dialog, static_cast<LPARAM>(wParam), kHelpContextMenu, 0,
               QPoint(static_cast<SHORT>(lParam & 0xFFFF), static_cast<SHORT>((lParam >> 16) & 0xFFFF)));
      return true;
    default:
      return false;
  }
}

void ShowAboutDialog(SheetPage& page) { RunPageDialog(page, kAboutDialog, &AboutDlgProc); }

// The page must have kept its record by now; otherwise the dialog gets a null lParam and has no
// context.
INT_PTR RunPageDialog(SheetPage& page, UINT templateId, DLGPROC procedure) {
  return DialogBoxParamW(platform::CurrentModule(), MAKEINTRESOURCEW(templateId), static_cast<HWND>(&page), procedure,
                         reinterpret_cast<LPARAM>(page.Parameters()));
}

}  // namespace qx71xpui
