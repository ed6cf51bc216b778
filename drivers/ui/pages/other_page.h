#pragma once

// The Other page of the printer's document sheet (template 123): whether the application's own
// duplex and collate choices pass through. Preview panels are plain frames.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class OtherPage : public DocumentPage {
 public:
  explicit OtherPage(QWidget* parent = nullptr);
  void Initialise() override;
  void Refresh() override;

 private:
  void Command(int id);
};

QWidget* MakeOtherPage(QWidget* parent);
INT_PTR OtherPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
