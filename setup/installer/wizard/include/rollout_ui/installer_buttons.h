#pragma once

// The wizard's bitmap buttons by size and colour, and the picture that is a disabled button.
#include "rollout_ui/custom_bitmap_button.h"

namespace rollout {

class CInstallerBaseButton : public CCustomBitmapButton {
 public:
  CInstallerBaseButton(UINT normal, UINT selected, UINT focus) : normal_(normal), selected_(selected), focus_(focus) {}
  // Joins the page as control `id`: black caption, yellow while pressed, the colour key, the
  // bitmaps (no disabled one) and their size. FALSE without a page.
  virtual bool Attach(int id, QWidget* page);

 private:
  UINT normal_, selected_, focus_;
};

class CInstallerMiddleButton : public CInstallerBaseButton {
 public:
  CInstallerMiddleButton() : CInstallerBaseButton(30019, 30020, 30003) {}
};

class CInstallerShortButton : public CInstallerBaseButton {
 public:
  CInstallerShortButton() : CInstallerBaseButton(30021, 30022, 30006) {}
};

class CInstallerLargeButton : public CInstallerBaseButton {
 public:
  CInstallerLargeButton() : CInstallerBaseButton(30044, 30045, 30009) {}
};

class CInstallerBlueButton : public CInstallerBaseButton {
 public:
  CInstallerBlueButton() : CInstallerBaseButton(30024, 30023, 30014) {}
  bool Attach(int id, QWidget* page) override;
};

class CInstallerIcon : public CCustomBitmapButton {
 public:
  virtual bool Attach(int id, QWidget* page);
};

}  // namespace rollout
