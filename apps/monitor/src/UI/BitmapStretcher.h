#pragma once

// Fits a document thumbnail into its frame: a picture no wider and no higher than the frame keeps
// its size; a larger one is scaled by the smaller of the two ratios frame / picture (computed in
// extended precision, each product cut to an integer), smoothly.
#include <QImage>
#include <QSize>

namespace Watchpost {

class BitmapStretcher {
 public:
  static QSize Fit(QSize source, QSize frame);

  // The fitted copy of `source`; Watchpost::SystemError for a picture without pixels.
  QImage operator()(QSize frame, const QImage& source) const;
};

}  // namespace Watchpost
