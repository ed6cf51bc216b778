#pragma once

// The Colors and Lines page of the Object Config sheet: fill, outline colour, line style and
// weight of the selected objects.
#include <QWidget>

#include "leafwright/object_config.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace leafwright {

class CColorPatternCombo;

class CColorSetup : public QWidget {
 public:
  explicit CColorSetup(ColourPageResult& result, QWidget* parent = nullptr);
  CColorPatternCombo& Fill() { return *fill_; }
  CColorPatternCombo& LineColour() { return *lineColour_; }
  QComboBox& Style() { return *style_; }
  QCheckBox& Semitransparent() { return *semitransparent_; }
  QLineEdit& Weight() { return *weight_; }
  QSpinBox& Spin() { return *spin_; }
  // Stores the page's choices.
  void OnOK();

 protected:
  // On becoming active the page puts the focus in its first enabled list.
  void showEvent(QShowEvent* event) override;

 private:
  void OnStyleChosen(int item);
  void OnFillChosen();
  void OnWeightEdited(const QString& text);
  void LabelsFollow();

  ColourPageResult& result_;
  CColorPatternCombo* fill_ = nullptr;
  CColorPatternCombo* lineColour_ = nullptr;
  QComboBox* style_ = nullptr;
  QCheckBox* semitransparent_ = nullptr;
  QLineEdit* weight_ = nullptr;
  QSpinBox* spin_ = nullptr;
  float weightValue_ = 1.0f;
};

}  // namespace leafwright
