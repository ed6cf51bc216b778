#pragma once

// The Device Options page of the printer's device sheet (templates 105, 117, 121 and 122): the
// model and the optional units installed on the device. Only the queue's administrators may
// change them. The device picture is a plain frame; the caption panel shows its two lines.
#include "platform/types.h"
#include "sheet_page.h"

namespace qx71xpui {

// The template of the device sheet's Device Options page for the driver INI's [UI] keys.
UINT DeviceOptionsTemplate();

class DeviceOptionsPage : public SheetPage {
 public:
  DeviceOptionsPage(QWidget* parent, UINT templateId);
  void Initialise();
  // Checks every option box from the settings.
  void CheckBoxes();
  void Apply();

 private:
  void OptionClicked(int id);
  void ModelChosen();
  void ShowOfferedOptions();
  void ShowCaption(UINT second);
};

QWidget* MakeDeviceOptionsPage105(QWidget* parent);
QWidget* MakeDeviceOptionsPage117(QWidget* parent);
QWidget* MakeDeviceOptionsPage121(QWidget* parent);
QWidget* MakeDeviceOptionsPage122(QWidget* parent);
INT_PTR DeviceOptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
