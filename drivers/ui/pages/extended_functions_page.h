#pragma once

// The Extended Functions page of the printer's document sheet (template 116): the device user
// under whose name jobs are sent, and secure printing. Preview panels and icons are plain frames.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class ExtendedFunctionsPage : public DocumentPage {
 public:
  explicit ExtendedFunctionsPage(QWidget* parent = nullptr);
  void Initialise() override;
  void Refresh() override;

 private:
  void Command(int id);
};

QWidget* MakeExtendedFunctionsPage(QWidget* parent);
INT_PTR ExtendedFunctionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
