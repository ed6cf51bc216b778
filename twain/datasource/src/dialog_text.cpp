/*
 * Looks up dialog and message texts in the language resources, fills values into format strings,
 * and restricts line edits to typed digits. Dialog texts have a built-in fallback, while module
 * texts come back empty when the lookup leaves the zeroed buffer untouched.
 */
#include "twain_datasource/dialog_text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include "lrc_plain/language_resources.h"
#include "platform/module.h"

namespace tavds {

QString DialogTextOf(const DialogText& text) {
  char found[256] = {};
  if (lrc_plain::LoadLocalizedString(platform::CurrentModule(), text.id, found, sizeof found) == 0)
    return text.fallback;
  return QString::fromLocal8Bit(found);
}

std::string ModuleText(UINT id) {
  char found[1024] = {};
  lrc_plain::LoadLocalizedString(platform::CurrentModule(), id, found, sizeof found);
  return found;
}

// Values are used in order and `%d` and `%s` are treated alike: "%d of %s, 5%%" with {"3", "x"}
// gives "3 of x, 5%". Once the values run out, further marks stay in the text as written.
std::string FillIn(std::string_view format, std::initializer_list<std::string> values) {
  std::string text;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char mark = i + 1 < format.size() && format[i] == '%' ? format[i + 1] : '\0';
    if ((mark == 'd' || mark == 's') && next != values.end()) {
      text += *next++;
      ++i;
    } else if (mark == '%') {
      text += '%';
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

namespace {

// Cut and paste refused.
class TypedOnly : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Both event types carry a QKeyEvent, so the cast holds for either.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void LimitToTypedDigits(QLineEdit* field, int digits) {
  field->setMaxLength(digits);
  // The field is parent of validator and filter, so both are deleted with it.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
  field->setAttribute(Qt::WA_InputMethodEnabled, false);
  field->setContextMenuPolicy(Qt::NoContextMenu);
  field->installEventFilter(new TypedOnly(field));
}

}  // namespace tavds
