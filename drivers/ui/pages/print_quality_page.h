#pragma once

// The Print Quality page of the printer's document sheet (template 103): toner saving, resolution,
// the print density with its slider and repeating Lighten/Darken buttons, and the gray scale box
// where the model has one. Preview panels and icons are plain frames.
#include <QTimer>

#include "platform/clock.h"
#include "platform/types.h"
#include "sheet_page.h"

class QSlider;

namespace qx71xpui {

// The clock the Lighten/Darken repeat counts its ticks on (the system clock unless a test sets
// another).
void SetDensityRepeatClock(platform::Clock& clock);

class PrintQualityPage : public DocumentPage {
 public:
  explicit PrintQualityPage(QWidget* parent = nullptr);
  void Initialise() override;
  void Refresh() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Command(int id);
  // Adds `delta` to the density, clamped to -50..+50, shows it and reports a change.
  void StepDensity(INT delta);
  void ShowDensity();
  void OnSliderMoved(int position);
  void StartRepeat(INT delta);
  void RepeatTick();
  void StopRepeat();

  QSlider* slider_ = nullptr;
  QTimer repeat_;
  std::chrono::steady_clock::time_point pressed_{};
  INT repeatDelta_ = 0;
  int ticks_ = 0;
};

QWidget* MakePrintQualityPage(QWidget* parent);
INT_PTR PrintQualityPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qx71xpui
