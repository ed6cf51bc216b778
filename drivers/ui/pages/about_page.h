#pragma once

// The About page of the device sheet (template 112) and the modal About dialog of the document
// pages (template 106): the driver of the sheet's printer, the version and the language line.
#include <QDialog>

#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class AboutPage : public SheetPage {
 public:
  explicit AboutPage(QWidget* parent = nullptr);
};

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  void reject() override;  // Escape and the close box answer IDCANCEL
};

QWidget* MakeAboutPage(QWidget* parent);
QWidget* MakeAboutDialog(QWidget* parent);

// The procedure of both: WM_INITDIALOG (the page's PROPSHEETPAGEW for 112, the opening page's
// parameter record for 106), IDOK and IDCANCEL end the dialog; everything else answers FALSE.
INT_PTR AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
