#pragma once

// The modal dialogs of the paper settings: Advanced Options (template 118, the graphic enhanced
// mode; both builds) and Cover Sheet Settings (template 120, the cover sheet's paper source; the
// printer build). Each is opened over a page with its page parameter record and ends with IDOK
// (the working settings changed) or IDCANCEL (nothing changed).
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class AdvancedOptionsDialog : public ProcedureDialog {
 public:
  explicit AdvancedOptionsDialog(QWidget* parent = nullptr);
};

class CoverSheetSettingsDialog : public ProcedureDialog {
 public:
  explicit CoverSheetSettingsDialog(QWidget* parent = nullptr);
};

// Fills the cover sheet's source list (1902) with the sources the device has, each with its paper
// source value, and selects the record's cover source, else the first.
void FillCoverSourceList(QWidget* window, const SettingGroups& record);

QWidget* MakeAdvancedOptionsDialog(QWidget* parent);
QWidget* MakeCoverSheetSettingsDialog(QWidget* parent);
INT_PTR AdvancedOptionsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CoverSheetSettingsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
