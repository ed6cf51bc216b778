#pragma once

// The Destination page of the printer's document sheet (template 104): sort and criss-cross. The
// page also runs shift, the output tray lists, staple and punch when its template carries them;
// what the template lacks is left alone. Preview panels and icons are plain frames.
#include "platform/types.h"
#include "qx71xpui/setting_rules.h"
#include "sheet_page.h"

namespace qx71xpui {

class DestinationPage : public DocumentPage {
 public:
  explicit DestinationPage(QWidget* parent = nullptr);
  void Initialise() override;
  void Refresh() override;

 private:
  void Command(int id);
  // An On/Off pair: stores the state when it differs and runs the pair's rule.
  void OnOffChanged(int onId, INT& field, INT (*rule)(RuleRecord));
};

QWidget* MakeDestinationPage(QWidget* parent);
INT_PTR DestinationPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
