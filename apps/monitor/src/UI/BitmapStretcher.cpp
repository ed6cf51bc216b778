/*
 * Shrinks a picture to fit a frame with its proportions kept, and never enlarges one.
 */
#include "UI/BitmapStretcher.h"

#include <algorithm>

#include "System/SystemError.h"

namespace Watchpost {

QSize BitmapStretcher::Fit(QSize source, QSize frame) {
  if (source.width() <= frame.width() && source.height() <= frame.height()) return source;
  // The smaller ratio makes both sides fit: 400 x 200 in a 100 x 100 frame gives min(0.5, 0.25) =
  // 0.25 and so 100 x 50.
  const long double ratio = std::min(static_cast<long double>(frame.height()) / source.height(),
                                     static_cast<long double>(frame.width()) / source.width());
  return QSize(static_cast<int>(source.width() * ratio), static_cast<int>(source.height() * ratio));
}

QImage BitmapStretcher::operator()(QSize frame, const QImage& source) const {
  if (source.isNull()) {
    SetLastError(ERROR_INVALID_HANDLE);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  const QSize size = Fit(source.size(), frame);
  // Cutting to integers can leave a side of 0: 1024 x 1 in 128 x 128 gives 128 x 0, which is
  // refused here.
  if (size.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  if (size == source.size()) return source;
  return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace Watchpost
