#pragma once

// The Object Config property sheet: what its pages leave for the selected objects, the rules that
// apply it, and the Config and Rate pages.
#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <string>

#include "leafwright/draw_obj.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace leafwright {

class CColorSetup;
class CFontSetup;
class CDrawView;

struct ColourPageResult {
  bool visited = false;
  std::uint32_t fillColour = 0xFFFFFF;
  std::string fillName;
  std::uint32_t penColour = 0;
  std::string lineName;
  int lineStyle = 1;  // 0 none, 1 solid, 2 dot, 3 dash, 4 dash-dot, 5 dash-dot-dot
  float lineWeight = 1.0f;
  int semitransparent = 0;
  std::uint32_t brushStyle = 0;
  std::uint32_t brushColour = 0xFFFFFF;
  std::int32_t hatch = 0;
  int brushFlag = 1;
};

struct ConfigPageResult {
  bool visited = false;
  int orderAction = 2;  // 0 front, 1 back, 2 forward, 3 backward
  int alignment = 1;    // 1 left, 2 centre, 3 right
  int forwardSteps = 0;
  int backwardSteps = 0;
};

struct RatePageResult {
  bool visited = false;
  int vertical = 1;  // 1 to 4
  int horizontal = 1;
};

struct FontPageResult {
  bool visited = false;
  std::string colourName;
  FontRecord font{};
  std::uint32_t colour = 0;
};

struct ObjectConfigResults {
  FontPageResult font;
  ColourPageResult colours;
  ConfigPageResult config;
  RatePageResult rate;
};

// The pen width of a line weight in points: 0.25 and 0.5 give 1; otherwise the whole part, plus 1
// when the fraction is above one half.
std::int32_t PenWidthOfWeight(float weight);

// Applies what the visited pages left to every selected object, then the order choice for a
// single object; clears the visited flags.
void ApplyObjectConfig(CDrawView& view, ObjectConfigResults& results);

// The Config page: text alignment and stacking order of the selection.
class CConfigSetup : public QWidget {
 public:
  CConfigSetup(CDrawView& view, ConfigPageResult& result, QWidget* parent = nullptr);
  QLineEdit& ForwardCount() { return *forward_; }
  QLineEdit& BackwardCount() { return *backward_; }
  QRadioButton& Choice(int action) { return *choices_[action]; }
  QComboBox& Alignment() { return *alignment_; }
  // Stores the page's choices as steps.
  void OnOK();

 private:
  void Choose(int action);

  ConfigPageResult& result_;
  QComboBox* alignment_ = nullptr;
  QRadioButton* choices_[4] = {};
  QLineEdit* forward_ = nullptr;
  QLineEdit* backward_ = nullptr;
  int forwardMax_ = 1;
  int backwardMax_ = 1;
};

// The Rate page: a field's vertical and horizontal magnification.
class CRateDlg : public QWidget {
 public:
  CRateDlg(RatePageResult& result, QWidget* parent = nullptr);
  QComboBox& Vertical() { return *vertical_; }
  QComboBox& Horizontal() { return *horizontal_; }
  void OnOK();

 private:
  RatePageResult& result_;
  QComboBox* vertical_ = nullptr;
  QComboBox* horizontal_ = nullptr;
};

// The property sheet: the Font page, or the Rate page for a single field; the Colors and Lines page and the Config
// page; OK applies them.
class CPropertyHelp : public QDialog {
 public:
  CPropertyHelp(CDrawView& view, ObjectConfigResults& results, QWidget* parent = nullptr);
  CConfigSetup& Config() { return *config_; }
  CRateDlg* Rate() { return rate_; }
  CFontSetup* Font() { return font_; }
  CColorSetup& Colours() { return *colours_; }
  void accept() override;

 private:
  CFontSetup* font_ = nullptr;
  CColorSetup* colours_ = nullptr;
  CConfigSetup* config_ = nullptr;
  CRateDlg* rate_ = nullptr;
};

}  // namespace leafwright
