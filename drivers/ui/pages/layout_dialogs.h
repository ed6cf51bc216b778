#pragma once

// The modal dialogs of the Page Layout page: Layout Settings (template 108, the page order of
// Combine) and Binding Margin Settings (template 110 for one-sided printing, 111 with the back
// side for duplex). Each is opened over the page with its page parameter record and ends with
// IDOK (the working settings changed) or IDCANCEL (nothing changed).
#include "platform/types.h"
#include "sheet_page.h"

class QLineEdit;

namespace qx71xpui {

class LayoutSettingsDialog : public ProcedureDialog {
 public:
  explicit LayoutSettingsDialog(QWidget* parent = nullptr);
};

class BindingMarginDialog : public ProcedureDialog {
 public:
  BindingMarginDialog(QWidget* parent, bool duplex);

  // Shows both margins in the unit (inches: hundredths, else tenths of a millimetre), clamped.
  void SetMarginControls(bool inches, INT front, INT back);
  // The margins shown, read in the unit shown so far, converted to the unit now checked.
  void ConvertMarginUnit();
  // The edit's value (invalid: 0) clamped, moved by `delta` and clamped again.
  void CommitMarginEdit(QLineEdit* edit, INT delta);
  // The unit and both margins into the settings; an unreadable edit keeps its margin.
  void SaveMargins(driverrecord::LayoutSettings& layout);

 private:
  INT Maximum() const { return inches_ ? 118 : 300; }
  INT Decimals() const { return inches_ ? 2 : 1; }
  bool inches_ = false;
};

QWidget* MakeLayoutSettingsDialog(QWidget* parent);
QWidget* MakeBindingMarginDialog(QWidget* parent);
QWidget* MakeDuplexBindingMarginDialog(QWidget* parent);
INT_PTR LayoutSettingsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR BindingMarginDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
