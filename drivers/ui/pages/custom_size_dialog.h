#pragma once

// The Edit Custom Size dialog of the Paper page (template 107): the process's custom paper list,
// up to 50 named sizes, edited in a list with the name, width, length and unit of the selected
// paper. Opened over the page with its page parameter record; IDOK saves the list (ids renumbered
// from 257 in list order) and the document size, IDCANCEL leaves both.
#include "platform/types.h"
#include "sheet_page.h"

class QTreeWidgetItem;

namespace qx71xpui {

// A custom size: hundredths of an inch when `inches`, else tenths of a millimetre.
struct CustomSize {
  bool inches = false;
  INT width = 0;
  INT length = 0;
};
// The size brought into the unit's limits.
CustomSize ClampCustomSize(CustomSize size);
// The size in the other unit, clamped.
CustomSize ConvertCustomSize(CustomSize size, bool inches);
// The list item's 32 bits: bit 31 the unit, bits 16-30 the width, bits 0-15 the length.
DWORD PackCustomSize(CustomSize size);
CustomSize UnpackCustomSize(DWORD packed);

class EditCustomSizeDialog : public ProcedureDialog {
 public:
  explicit EditCustomSizeDialog(QWidget* parent = nullptr);

  void FillList(SheetContext& context);
  void AddCustomPaper();
  void DeleteCustomPaper();
  void RenameCustomPaper();
  // The width (1409) or length (1413) edit into the selected item, moved by `delta`; with
  // `exchange` a length below the width swaps them.
  void CommitCustomSizeEdit(int edit, INT delta, bool exchange);
  void ChangeUnit(bool inches);
  void RefreshCustomEditControls(bool enable);
  void SaveCustomPapers(SheetContext& context);

 private:
  QTreeWidgetItem* Selected() const;
  void ShowCustomItem(const QTreeWidgetItem& item);
  void StoreSize(QTreeWidgetItem& item, CustomSize size);
  void SetRangeTexts(bool inches);
  bool refreshing_ = false;
};

QWidget* MakeEditCustomSizeDialog(QWidget* parent);
INT_PTR EditCustomSizeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
