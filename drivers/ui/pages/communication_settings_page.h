#pragma once

// The Communication Settings page of the fax device sheet (template 119): the device's HTTP port.
// The device sheet saves it with the installed options when it applies.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

class CommunicationSettingsPage : public SheetPage {
 public:
  explicit CommunicationSettingsPage(QWidget* parent = nullptr);
  void Initialise();
  // The port as typed: read, kept in range, a real change reported.
  void PortEdited();

 private:
  // The port last shown, to tell a change from a repeated value.
  INT shownPort_ = 0;
};

// Keeps CommSettings.HttpPort in 1 to 65535; a port moved into range is shown in edit 1803.
void ClampHttpPort(QWidget* page, driverrecord::CommSettings& settings);

QWidget* MakeCommunicationSettingsPage(QWidget* parent);
INT_PTR CommunicationSettingsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
