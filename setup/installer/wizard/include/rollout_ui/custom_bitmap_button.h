#pragma once

// A push button drawn from bitmaps (normal, selected, focus, disabled) with a colour key and a
// caption of its own colours and font; it tracks the pointer's hover.
#include <QAbstractButton>
#include <QImage>
#include <optional>
#include <utility>
#include <vector>

#include "platform/logfont.h"

namespace rollout {

inline constexpr DWORD kNoColor = 0xFFFFFFFF;
inline constexpr DWORD kInstallerColorKey = 0x00808000;

// The vertical bands of a caption of `lines` lines (more than one) in a client area `height` high
// from `top`: line j from top + c + j*d to top + c + j*d + d + c, the last c taller, where
// d = height / (lines + 1) and c = d / (lines + 1).
std::vector<std::pair<int, int>> CaptionBands(int top, int height, int lines);

class CCustomBitmapButton : public QAbstractButton {
 public:
  explicit CCustomBitmapButton(QWidget* parent = nullptr);

  void LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);
  // The id of the normal bitmap last loaded; 0 before any.
  UINT NormalBitmapId() const { return normalId_; }
  // The normal bitmap (null when missing) and the caption's own font, when one was given.
  const QImage& NormalBitmap() const { return normal_; }
  const std::optional<QFont>& CaptionFont() const { return captionFont_; }
  // The button takes the normal bitmap's size.
  void SizeToContent();
  void SetTransparentColor(DWORD colorRef) { transparent_ = colorRef; }
  void SetCaptionColor(DWORD colorRef) { captionColor_ = colorRef; }
  void SetPushedCaptionColor(DWORD colorRef) { pushedCaptionColor_ = colorRef; }
  void SetCaptionFont(const LOGFONTW& font);
  bool IsHovered() const { return hover_ != 0; }

 protected:
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  QSize sizeHint() const override;

 private:
  const QImage& BitmapToDraw() const;

  QImage normal_, selected_, focus_, disabled_;
  UINT normalId_ = 0;
  int hover_ = 0;
  DWORD transparent_ = kNoColor;
  DWORD pushedCaptionColor_ = kNoColor;
  DWORD captionColor_ = kNoColor;
  std::optional<QFont> captionFont_;
};

}  // namespace rollout
