#pragma once

// The Font page of the Object Config sheet: face, style, size, colour, underline and strike-out
// of the selected text objects.
#include <QWidget>

#include "leafwright/object_config.h"

class QCheckBox;
class QComboBox;

namespace leafwright {

class CColorPatternCombo;
class CFontNameCombo;
class CFontSizeCombo;

class CFontSetup : public QWidget {
 public:
  explicit CFontSetup(FontPageResult& result, QWidget* parent = nullptr);
  CFontNameCombo& Name() { return *name_; }
  QComboBox& Style() { return *style_; }
  CFontSizeCombo& Size() { return *size_; }
  CColorPatternCombo& Colour() { return *colour_; }
  QCheckBox& Underline() { return *underline_; }
  QCheckBox& StrikeOut() { return *strikeOut_; }
  // Stores the page's choices.
  void OnOK();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The size check: a refused size puts the last accepted text back and says so; an accepted
  // one is remembered. Returns the twips then shown.
  int CheckSize();

  FontPageResult& result_;
  CFontNameCombo* name_ = nullptr;
  QComboBox* style_ = nullptr;
  CFontSizeCombo* size_ = nullptr;
  CColorPatternCombo* colour_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QCheckBox* strikeOut_ = nullptr;
};

}  // namespace leafwright
