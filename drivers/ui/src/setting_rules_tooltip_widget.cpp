// The pages' tips on Qt widgets. Qt shows a tip over a disabled widget too, so one tip serves
// both states of the control.
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "platform/qt_text.h"
#include "qx71xpui/setting_rules_tooltips.h"

namespace qx71xpui {

namespace {

constexpr int kGroupTitleHeight = 8;

QString ControlName(INT id) {
  if (id == 1) return QStringLiteral("IDOK");
  if (id == 2) return QStringLiteral("IDCANCEL");
  return QString::number(id);
}

// A tip wider than the limit is wrapped at it.
QString Wrapped(const QString& text) {
  const QFontMetrics metrics(QToolTip::font());
  if (metrics.horizontalAdvance(text) <= kTooltipMaxWidth) return text;
  return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
      .arg(kTooltipMaxWidth)
      .arg(text.toHtmlEscaped().replace('\n', QStringLiteral("<br>")));
}

// Lets a group box's tip show only over its title strip.
class TitleStripTip : public QObject {
 public:
  explicit TitleStripTip(QObject* parent) : QObject(parent) { setObjectName(kName); }
  static constexpr const char* kName = "TitleStripTip";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    if (help->pos().y() < kGroupTitleHeight) return false;
    QToolTip::hideText();
    event->ignore();
    (void)watched;
    return true;
  }
};

}  // namespace

bool AddControlTooltip(QWidget* page, const TooltipRow& row) {
  if (page == nullptr) return false;
  QWidget* control = page->findChild<QWidget*>(ControlName(row.control));
  if (control == nullptr) return false;
  control->setToolTip(Wrapped(platform::gui::Q(TooltipText(row))));
  control->setToolTipDuration(kTooltipAutoPopMs);
  if (qobject_cast<QGroupBox*>(control) != nullptr &&
      control->findChild<QObject*>(TitleStripTip::kName, Qt::FindDirectChildrenOnly) == nullptr)
    control->installEventFilter(new TitleStripTip(control));
  return true;
}

}  // namespace qx71xpui
