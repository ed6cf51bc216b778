#pragma once

// A caption static with its own font and an optional hover cursor, and the font holder of a
// plain control.
#include <QLabel>
#include <optional>

#include "platform/logfont.h"

namespace rollout {

class CInstallerBaseStatic : public QLabel {
 public:
  explicit CInstallerBaseStatic(QWidget* parent = nullptr) : QLabel(parent) {}
  void SetFont(const LOGFONTW& font);
  void SetHoverCursor(const QCursor& cursor);
  bool IsHovered() const { return hover_; }

 protected:
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<QCursor> hoverCursor_;
  bool hover_ = false;
};

// Carries the font of a plain control of a page; lives as long as the page.
class CInstallerBaseCtrl {
 public:
  explicit CInstallerBaseCtrl(QWidget& control) : control_(control) {}
  QWidget& Control() const { return control_; }
  void SetFont(const LOGFONTW& font);

 private:
  QWidget& control_;
};

}  // namespace rollout
