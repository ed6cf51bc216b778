#pragma once

// The Fax Settings page of the fax document sheet (template 115): the device user, the fax
// screen's mode, the job type and the sent documents list. Preview panels and pictures are plain
// frames.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class FaxSettingsPage : public DocumentPage {
 public:
  explicit FaxSettingsPage(QWidget* parent = nullptr);
  void Initialise() override;
  void Refresh() override;

 private:
  void Command(int id);
};

// Brings every control of the page in line with the working settings (they may change: the user
// is read again, Simple Mode needs a user and "Save in user box" a user that may use it).
// `redraw` repaints the job type's picture.
void UpdateFaxSettingsPage(SheetPage& page, SheetContext& context, bool redraw);

QWidget* MakeFaxSettingsPage(QWidget* parent);
INT_PTR FaxSettingsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
