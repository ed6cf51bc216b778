/*
 * Draws a button from up to four bitmaps with a caption of one or more lines on top, and tracks
 * when the pointer enters and leaves. LoadBitmaps fills the images, BitmapToDraw picks one by the
 * button's state, and paintEvent draws it and then the text. hover_ pairs each OnMouseLeave call
 * with an earlier OnMouseEnter.
 */
#include "rollout_ui/custom_bitmap_button.h"

#include <QGuiApplication>
#include <QPainter>

#include "platform/qt_text.h"
#include "rollout_ui/resource_chain.h"

namespace rollout {

// Splits a height into overlapping bands, one per text line, with the last one stretched a little
// further. For top 0, height 90 and two lines, d is 30 and c is 10, which gives 10 to 50 and 40 to
// 90.
std::vector<std::pair<int, int>> CaptionBands(int top, int height, int lines) {
  std::vector<std::pair<int, int>> bands;
  const int d = height / (lines + 1);
  const int c = d / (lines + 1);
  for (int j = 0; j < lines; ++j) {
    const int start = top + c + j * d;
    bands.emplace_back(start, start + d + c + (j == lines - 1 ? c : 0));
  }
  return bands;
}

CCustomBitmapButton::CCustomBitmapButton(QWidget* parent) : QAbstractButton(parent) {}

// An id of 0 clears that image, so nothing of an earlier set survives; the button keeps its size
// until SizeToContent is called.
void CCustomBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
  normalId_ = normal;
  normal_ = normal ? LoadInstallerBitmap(normal) : QImage();
  selected_ = selected ? LoadInstallerBitmap(selected) : QImage();
  focus_ = focus ? LoadInstallerBitmap(focus) : QImage();
  disabled_ = disabled ? LoadInstallerBitmap(disabled) : QImage();
  update();
}

void CCustomBitmapButton::SizeToContent() {
  if (!normal_.isNull()) resize(normal_.size());
}

QSize CCustomBitmapButton::sizeHint() const { return normal_.isNull() ? QSize(75, 23) : normal_.size(); }

void CCustomBitmapButton::SetCaptionFont(const LOGFONTW& font) {
  captionFont_ = InstallerFont(font);
  update();
}

// Pressed wins over focused and focused over disabled; a state without its own image falls through
// to the next test and at last to the normal one, which may be null.
const QImage& CCustomBitmapButton::BitmapToDraw() const {
  if (isDown() && !selected_.isNull()) return selected_;
  if (hasFocus() && !focus_.isNull()) return focus_;
  if (!isEnabled() && !disabled_.isNull()) return disabled_;
  return normal_;
}

void CCustomBitmapButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& bitmap = BitmapToDraw();
  if (!bitmap.isNull() && !rect().isEmpty()) {
    // The source rectangle has the button's size, so a larger bitmap is cropped instead of scaled.
    const QRect source(QPoint(0, 0), size());
    painter.drawImage(QPoint(0, 0), transparent_ == kNoColor ? bitmap : WithColorKey(bitmap, transparent_), source);
  }
  QString caption = text();
  if (caption.isEmpty()) return;
  const DWORD color = isDown() ? pushedCaptionColor_ : captionColor_;
  painter.setPen(color != kNoColor ? ColorFromColorRef(color) : palette().color(QPalette::ButtonText));
  if (captionFont_) painter.setFont(*captionFont_);
  caption.replace("\r\n", "\n");
  const QStringList lines = caption.split('\n');
  const QRect client = rect();
  if (lines.size() == 1) {
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, caption);
    return;
  }
  const auto bands = CaptionBands(client.top(), client.height(), static_cast<int>(lines.size()));
  for (std::size_t j = 0; j < bands.size(); ++j) {
    const QRect band(client.left(), bands[j].first, client.width(), bands[j].second - bands[j].first);
    painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, lines[static_cast<int>(j)]);
  }
}

void CCustomBitmapButton::enterEvent(QEnterEvent* event) {
  // A drag that started elsewhere does not hover the button.
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) && hover_ == 0) {
    hover_ = 1;
    update();
    OnMouseEnter();
  }
  QAbstractButton::enterEvent(event);
}

void CCustomBitmapButton::leaveEvent(QEvent* event) {
  if (hover_ != 0) {
    OnMouseLeave();
    hover_ = 0;
  }
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace rollout
