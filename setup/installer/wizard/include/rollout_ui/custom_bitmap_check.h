#pragma once

// An owner-drawn check box with a round indicator or two icons, and the wizard's variant that
// explains itself in the page's description area while hovered.
#include <QAbstractButton>
#include <QImage>
#include <optional>

#include "platform/logfont.h"

namespace rollout {

inline constexpr int kLeftTextStyle = 0x20;
inline constexpr int kDescriptionControl = 5077;
// Sent to the page with the control id on gaining the focus, 0 on losing it.
inline constexpr unsigned kCheckFocusMessage = 0x0400 + 1;

class CCustomBitmapCheck : public QAbstractButton {
 public:
  explicit CCustomBitmapCheck(QWidget* parent = nullptr);

  // BS_LEFTTEXT (0x20) puts the indicator right; 0x300 centres the text, 0x200 aligns it right.
  void SetStyle(int style) { style_ = style; }
  void SetCaptionFont(const LOGFONTW& font);
  // Either icon may be null; the indicator takes the checked icon's width.
  void SetIcons(const QImage& checked, const QImage& unchecked);
  void SetBackgrounds(DWORD normal, DWORD hover);
  // The rectangle the indicator is drawn in, and the one the caption is laid out in beside it.
  QRect IndicatorRect() const;
  QRect TextArea() const;
  bool IsHovered() const { return hover_; }
  // The caption's own font, when one was given.
  const std::optional<QFont>& CaptionFont() const { return captionFont_; }

 protected:
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int style_ = 0;
  bool hover_ = false;
  int indicatorSize_ = 15;
  DWORD checkedColor_ = 0x0000FF00;
  DWORD uncheckedColor_ = 0x00007F00;
  DWORD normalBackground_ = 0xFFFFFFFF;
  DWORD hoverBackground_ = 0xFFFFFFFF;
  std::optional<QFont> captionFont_;
  QImage checkedIcon_, uncheckedIcon_;
};

class CInstallerBaseCheck : public CCustomBitmapCheck {
 public:
  explicit CInstallerBaseCheck(QWidget* parent = nullptr);
  // Joins the page as control `id` with the icons 22002 and 22001 on white.
  virtual bool Attach(int id, QWidget* page);
  void SetDescription(const char16_t* text) { description_ = text ? QString::fromUtf16(text) : QString(); }
  void SetToggleAllowed(bool allowed) { toggleAllowed_ = allowed; }
  // How many description check boxes the pointer is over, in the whole process.
  static int HoverCount();

 protected:
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void nextCheckState() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool toggleAllowed_ = true;
  QString description_;
};

}  // namespace rollout
