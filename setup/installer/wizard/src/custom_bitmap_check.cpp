/*
 * Paints a check box from two icons or, unless both are loaded, from a drawn circle, and shows a
 * description elsewhere on the page while the pointer is over a box. IndicatorRect places the mark
 * and TextArea takes what is left beside it, so paintEvent gets both from the same style bit. The
 * derived class adds the installer's icons, the hover text and messages to its parent about focus.
 * Its boxes share one hover counter, and hover_ makes sure that a leave call follows an enter
 * call.
 */
#include "rollout_ui/custom_bitmap_check.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

#include "platform/window_messages.h"
#include "rollout_ui/custom_bitmap_button.h"
#include "rollout_ui/resource_chain.h"

namespace rollout {
namespace {

int g_descriptionHovers = 0;

QColor Background(DWORD colorRef, const QPalette& palette, QPalette::ColorRole fallback) {
  return colorRef == kNoColor ? palette.color(fallback) : ColorFromColorRef(colorRef);
}

}  // namespace

CCustomBitmapCheck::CCustomBitmapCheck(QWidget* parent) : QAbstractButton(parent) { setCheckable(true); }

void CCustomBitmapCheck::SetCaptionFont(const LOGFONTW& font) {
  captionFont_ = InstallerFont(font);
  update();
}

void CCustomBitmapCheck::SetIcons(const QImage& checked, const QImage& unchecked) {
  checkedIcon_ = checked;
  uncheckedIcon_ = unchecked;
  update();
}

void CCustomBitmapCheck::SetBackgrounds(DWORD normal, DWORD hover) {
  normalBackground_ = normal;
  hoverBackground_ = hover;
  update();
}

QRect CCustomBitmapCheck::IndicatorRect() const {
  const QRect work = rect().adjusted(3, 3, -3, -3);
  const bool icons = !checkedIcon_.isNull() && !uncheckedIcon_.isNull();
  const int size = icons ? checkedIcon_.width() : indicatorSize_;
  // The + 1 is there because QRect::right() is the last column inside. With text on the left, a
  // width of 380 and a 16-pixel icon, the mark starts at 376 + 1 - 16 = 361. In a 30-pixel row its
  // top is (30 - 6 - 16) / 2 + 2 = 6.
  const int left = (style_ & kLeftTextStyle) ? work.right() + 1 - size : work.left();
  // The icon is centred on the text's line as the round indicator is; at the top of a list's
  // 30-pixel row it would sit above its label.
  return QRect(left, (height() - 6 - size) / 2 + 2, size, size);
}

QRect CCustomBitmapCheck::TextArea() const {
  QRect area = rect().adjusted(3, 3, -3, -3);
  if (style_ & kLeftTextStyle) {
    area.setRight(IndicatorRect().left() - 4);
  } else {
    area.setLeft(IndicatorRect().right() + 4);
  }
  return area;
}

void CCustomBitmapCheck::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect item = rect();
  if (hover_) {
    painter.setPen(Qt::black);
    painter.setBrush(Background(hoverBackground_, palette(), QPalette::Highlight));
    painter.drawRoundedRect(item.adjusted(0, 0, -1, -1), 2, 2);
  } else {
    const QColor face = Background(normalBackground_, palette(), QPalette::Button);
    painter.fillRect(item, face);
  }
  if (hasFocus()) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(item.adjusted(2, 2, -3, -3));
  }
  QRect indicator = IndicatorRect();
  if (isDown()) indicator.translate(1, 1);
  const bool icons = !checkedIcon_.isNull() && !uncheckedIcon_.isNull();
  if (icons) {
    QImage icon = WithColorKey(isChecked() ? checkedIcon_ : uncheckedIcon_, kInstallerColorKey);
    if (!isEnabled()) icon = icon.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    painter.drawImage(indicator.topLeft(), icon);
  } else {
    painter.setPen(Qt::black);
    painter.setBrush(!isEnabled() ? palette().color(QPalette::Dark)
                                  : ColorFromColorRef(isChecked() ? checkedColor_ : uncheckedColor_));
    painter.drawEllipse(indicator.adjusted(0, 0, -1, -1));
    painter.setPen(ColorFromColorRef(uncheckedColor_));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(indicator.adjusted(1, 1, -2, -2));
  }
  if (text().isEmpty()) return;
  QRect textArea = TextArea();
  int align = Qt::AlignLeft;
  // Both bits together mean centred and the higher one alone means right; the lower one alone, or
  // neither, leaves the text on the left.
  if ((style_ & 0x300) == 0x300) {
    align = Qt::AlignHCenter;
  } else if ((style_ & 0x300) == 0x200) {
    align = Qt::AlignRight;
  }
  if (isDown()) textArea.translate(1, 1);
  if (captionFont_) painter.setFont(*captionFont_);
  const int flags = align | Qt::AlignVCenter | Qt::TextWordWrap;
  if (!isEnabled()) {
    painter.setPen(palette().color(QPalette::Light));
    // Disabled text is drawn twice, a light copy one pixel down and to the right under the dark
    // one, for an engraved look.
    painter.drawText(textArea.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::Dark));
  } else {
    painter.setPen(palette().color(QPalette::ButtonText));
  }
  painter.drawText(textArea, flags, text());
}

void CCustomBitmapCheck::enterEvent(QEnterEvent* event) {
  if (!hover_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    hover_ = true;
    update();
    OnMouseEnter();
  }
  QAbstractButton::enterEvent(event);
}

void CCustomBitmapCheck::leaveEvent(QEvent* event) {
  if (hover_) OnMouseLeave();
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

CInstallerBaseCheck::CInstallerBaseCheck(QWidget* parent) : CCustomBitmapCheck(parent) {}

// setParent hides a widget, so the caller has to call show() afterwards. The object name holds the
// id, which the focus messages read back. Both backgrounds are white, so hovering adds only the
// frame.
bool CInstallerBaseCheck::Attach(int id, QWidget* page) {
  if (page == nullptr || id == 0) return false;
  setParent(page);
  setObjectName(QString::number(id));
  SetIcons(LoadInstallerBitmap(22002), LoadInstallerBitmap(22001));
  SetBackgrounds(0x00FFFFFF, 0x00FFFFFF);
  return true;
}

int CInstallerBaseCheck::HoverCount() { return g_descriptionHovers; }

// The description shows in the page's description area while the pointer is over the box; the
// area's own text comes back when no described box is hovered any more.
void CInstallerBaseCheck::OnMouseEnter() {
  if (description_.isEmpty()) return;
  // Counted before the area is looked up, so that the decrement in OnMouseLeave has its match even
  // on a page without that control.
  ++g_descriptionHovers;
  auto* area = parentWidget() ? parentWidget()->findChild<QLabel*>(QString::number(kDescriptionControl)) : nullptr;
  if (area == nullptr) return;
  // Saved only once, or a second box entered before the first is left would store a description as
  // the area's own text.
  if (!area->property("ownText").isValid()) area->setProperty("ownText", area->text());
  area->setText(description_.leftJustified(128, ' '));
}

void CInstallerBaseCheck::OnMouseLeave() {
  if (description_.isEmpty()) return;
  if (--g_descriptionHovers != 0) return;
  auto* area = parentWidget() ? parentWidget()->findChild<QLabel*>(QString::number(kDescriptionControl)) : nullptr;
  if (area == nullptr || !area->property("ownText").isValid()) return;
  area->setText(area->property("ownText").toString());
  // An invalid QVariant removes the dynamic property, so the next hover saves the text the area
  // has by then.
  area->setProperty("ownText", QVariant());
}

// Only the change of state is held back; QAbstractButton still emits clicked.
void CInstallerBaseCheck::nextCheckState() {
  if (toggleAllowed_) CCustomBitmapCheck::nextCheckState();
}

// The parent gets the box's own id when focus arrives and 0 when it goes, so a move from one box
// to another reaches it as 0 and then the new id.
void CInstallerBaseCheck::focusInEvent(QFocusEvent* event) {
  CCustomBitmapCheck::focusInEvent(event);
  if (parentWidget()) {
    SendMessageW(reinterpret_cast<HWND>(parentWidget()), kCheckFocusMessage, objectName().toInt(), 0);
  }
}

void CInstallerBaseCheck::focusOutEvent(QFocusEvent* event) {
  CCustomBitmapCheck::focusOutEvent(event);
  if (parentWidget()) SendMessageW(reinterpret_cast<HWND>(parentWidget()), kCheckFocusMessage, 0, 0);
}

}  // namespace rollout
