#pragma once

// The Page Layout page of the printer's document sheet (template 102): Combine with its separator
// line, duplex, booklet and the binding position. Preview panels and icons are plain frames.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class PageLayoutPage : public DocumentPage {
 public:
  explicit PageLayoutPage(QWidget* parent = nullptr);
  void Initialise() override;
  // Shows the context's settings (the layout switched off on a file, share or web port).
  void Refresh() override;

 private:
  void Command(int id);
};

QWidget* MakePageLayoutPage(QWidget* parent);
INT_PTR PageLayoutPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
