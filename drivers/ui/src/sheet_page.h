#pragma once

// What every page of the sheets shares: the widget base that keeps the page's own page
// information and page parameter record (so two open sheets never see each other's), and the
// page procedure skeleton of the document pages.
#include <QDialog>
#include <QWidget>

#include <initializer_list>

#include "platform/compstui.h"
#include "sheet_context.h"

namespace qx71xpui {

class SheetPage : public QWidget {
 public:
  explicit SheetPage(QWidget* parent = nullptr);

  // Kept at WM_INITDIALOG from the page's own copy of its PROPSHEETPAGEW.
  void KeepPageRecord(LPARAM propSheetPage);
  const PSPINFO* PageInfo() const { return info_; }
  PageParameters* Parameters() const { return parameters_; }
  SheetContext* Context() const;
  // Tells the sheet that a setting changed (enables Apply).
  void Changed();
  // Sets the sheet's result to CPSUI_OK through the page's own page information.
  void ReportResultOk() const;

 private:
  const PSPINFO* info_ = nullptr;
  PageParameters* parameters_ = nullptr;
};

// A page of the document sheet: initialised at WM_INITDIALOG, refreshed at PSN_SETACTIVE, the rest
// through the shared page procedure (RunDocumentPage).
class DocumentPage : public SheetPage {
 public:
  using SheetPage::SheetPage;
  virtual void Initialise() = 0;
  virtual void Refresh() = 0;
  virtual void Destroy() {}

 protected:
  // The end of Restore Defaults: the controls refreshed, the change told, and the focus on the
  // first of `focusIds` the page has enabled.
  void DefaultsRestored(std::initializer_list<int> focusIds);
};

// The page procedure of a document page whose help context is `helpContext`.
INT_PTR RunDocumentPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD helpContext);

// The page widget an HWND names, or null.
SheetPage* PageOfHandle(HWND window);
// The context of a page or dialog through DWLP_USER and the page parameter record's UserData.
SheetContext* GetPageContext(HWND window);

// The skeleton of a document page's procedure: WM_INITDIALOG keeps the records, PSN_APPLY applies
// (a failed save is told and keeps the sheet open), PSN_HELP shows `helpContext`, WM_HELP and
// WM_CONTEXTMENU show popups. True when it handled the message. A device page answers PSN_APPLY
// itself and leaves the rest to it.
bool DocumentPageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD helpContext);

// A modal dialog of the pages run by its dialog procedure: OK, Cancel, Escape and the close box
// reach the procedure as WM_COMMAND IDOK or IDCANCEL, which ends the dialog.
class ProcedureDialog : public QDialog {
 public:
  ProcedureDialog(QWidget* parent, const char* className, DLGPROC procedure);
  // The command `id` through the procedure.
  void Command(int id);
  // OK and Cancel side by side from (x, y), in dialog units.
  void AddOkCancel(int x, int y);
  void reject() override;

 private:
  DLGPROC procedure_;
};

// The parts of a modal dialog procedure every dialog of the pages shares: WM_INITDIALOG keeps the
// page parameter record in DWLP_USER and initialises help; WM_HELP and WM_CONTEXTMENU show popups.
// True when it handled the message.
bool PageDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The modal About dialog (template 106) for the page's own sheet.
void ShowAboutDialog(SheetPage& page);
// The module's modal dialog `templateId` over the page, given the page's parameter record; its
// answer (IDOK or IDCANCEL, -1 when it could not open).
INT_PTR RunPageDialog(SheetPage& page, UINT templateId, DLGPROC procedure);

}  // namespace qx71xpui
