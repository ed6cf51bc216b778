#pragma once

// A separator line with a caption, for property pages.
#include <QLabel>

namespace leafwright {

// A separator line with a caption for property pages: a sunken line across the middle (down the
// middle when taller than wide, then without text) with the text over it.
class CGroupLine : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace leafwright
