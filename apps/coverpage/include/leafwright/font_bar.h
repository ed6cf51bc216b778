#pragma once

// The font bar: the font name and size boxes that act on the selected text at once, and the
// view's side of its format exchange.
#include <QToolBar>
#include <functional>

#include "leafwright/font_lists.h"

namespace leafwright {

class CDrawView;

// The view's answer to the bar's get-format request: the selected text's face, character set and
// height in twips (the default object font's with several selected); false without such an object.
bool FormatBarGetFormat(CDrawView& view, CHARFORMATA& format);
// Applies the bar's set-format record to every selected text object and field.
void FormatBarSetFormat(CDrawView& view, const CHARFORMATA& format);

class CFontBar : public QToolBar {
 public:
  explicit CFontBar(CDrawView& view, QWidget* parent = nullptr);

  CFontNameCombo& NameBox() { return *name_; }
  CFontSizeCombo& SizeBox() { return *size_; }
  // Shows the selection's font, enabling the boxes for one text object or caption.
  void Synchronise();
  // What leaving each box does: the name or the size goes to the selection.
  void CommitName();
  void CommitSize();
  // Runs while the left button is pressed on the name box.
  std::function<void()> onNamePressed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CDrawView& view_;
  CFontNameCombo* name_ = nullptr;
  CFontSizeCombo* size_ = nullptr;
};

}  // namespace leafwright
