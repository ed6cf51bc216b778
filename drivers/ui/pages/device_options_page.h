#pragma once

// The Device Options page of the printer's device sheet (templates 105, 117, 121 and 122): the
// model and the optional units installed on the device. Only the queue's administrators may
// change them. The caption and device panels show what the device looks like, and while the mouse
// is over an option box, what it would look like with that option.
#include <optional>
#include <vector>

#include "driverrecord/records.h"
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OptionClicked(int id);
  void HoverStarted(int id);
  void HoverEnded();
  // The device panel from `shown` (else the settings) with the highlight of option box
  // `highlight` (0: none).
  void ShowDevice(const driverrecord::DeviceOptions* shown = nullptr, int highlight = 0);
  void ShowCaptionPair(UINT first, UINT second);
  void ModelChosen();
  void ShowOfferedOptions();
  void ShowCaption(UINT second);
  // Lays the offered boxes out in rows (with device profiles).
  void LayOutOfferedOptions();

  std::vector<int> templateBoxes_;
  // The template's spacing of the option boxes, measured before the first layout moves them.
  struct BoxMetrics {
    int height, gap, groupGap, topMargin, bottomMargin;
  };
  std::optional<BoxMetrics> metrics_;
  bool hovering_ = false;
};

QWidget* MakeDeviceOptionsPage105(QWidget* parent);
QWidget* MakeDeviceOptionsPage117(QWidget* parent);
QWidget* MakeDeviceOptionsPage121(QWidget* parent);
QWidget* MakeDeviceOptionsPage122(QWidget* parent);
INT_PTR DeviceOptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
