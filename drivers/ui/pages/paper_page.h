#pragma once

// The Paper page of the document sheet: template 101 of the printer build (copies, document size,
// orientation, zoom or fit-to-paper, the paper printed on, paper source, paper type and the cover
// sheet switch) and template 114 of the fax build (the paper controls and the resolution).
// Preview panels and icons are plain frames.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class PaperPage : public DocumentPage {
 public:
  explicit PaperPage(QWidget* parent = nullptr, bool fax = false);
  void Initialise() override;
  void Refresh() override;
  void Destroy() override;  // closes help

 private:
  void FillPaperCombo(int id, INT& setting);
  void FillSourceCombo();
  void Command(int id);
};

QWidget* MakePaperPage(QWidget* parent);
QWidget* MakeFaxPaperPage(QWidget* parent);
INT_PTR PaperPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FaxPaperPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
