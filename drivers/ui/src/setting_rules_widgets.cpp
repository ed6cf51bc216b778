// The setting rules on a page's widgets. Qt shows a tip over a disabled widget too, so one tip
// serves both states of the control.
#include "qx71xpui/setting_rules_widgets.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QWidget>

#include "platform/qt_text.h"
#include "qx71xpui/setting_rules_decimal.h"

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

QWidget* ControlOf(QWidget* page, INT id) {
  return page == nullptr ? nullptr : page->findChild<QWidget*>(ControlName(id));
}

DecimalEdit EditState(const QLineEdit* edit) {
  const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
  return {edit->text().toStdU16String(), start, end};
}

// Puts the filtered text back, with the caret where the filter left it, when the filter changed
// what was read.
void WriteBack(QLineEdit* edit, const std::u16string& read, const DecimalEdit& state) {
  if (state.text == read) return;
  edit->setText(platform::gui::Q(state.text));
  edit->setCursorPosition(state.selectionEnd);
}

}  // namespace

bool AddControlTooltip(QWidget* page, const TooltipRow& row) {
  QWidget* control = ControlOf(page, row.control);
  if (control == nullptr) return false;
  control->setToolTip(Wrapped(platform::gui::Q(TooltipText(row))));
  control->setToolTipDuration(kTooltipAutoPopMs);
  if (qobject_cast<QGroupBox*>(control) != nullptr &&
      control->findChild<QObject*>(TitleStripTip::kName, Qt::FindDirectChildrenOnly) == nullptr)
    control->installEventFilter(new TitleStripTip(control));
  return true;
}

void ApplyOptionClick(QWidget* page, INT control, RuleRecord record) {
  const auto* box = qobject_cast<QAbstractButton*>(ControlOf(page, control));
  if (box == nullptr) return;
  ApplyOptionClick(control, box->isChecked(), record);
}

void SetDecimalText(QLineEdit* edit, INT value, INT decimals) {
  if (edit != nullptr) edit->setText(platform::gui::Q(DecimalText(value, decimals)));
}

BOOL ReadDecimalEdit(QLineEdit* edit, INT* out, INT decimals) {
  if (edit == nullptr) return FALSE;
  DecimalEdit state = EditState(edit);
  const std::u16string read = state.text.substr(0, kDecimalReadLimit);
  const BOOL parsed = ReadDecimalEdit(state, out, decimals);
  WriteBack(edit, read, state);
  return parsed;
}

BOOL CheckDecimalEdit(QLineEdit* edit) {
  if (edit == nullptr) return FALSE;
  DecimalEdit state = EditState(edit);
  const std::u16string read = state.text;
  const BOOL kept = CheckDecimalEdit(state);
  WriteBack(edit, read, state);
  return kept;
}

}  // namespace qx71xpui
