/*
 * Sets a line edit's maximum length and filters its text after each change, so that a cut through
 * a surrogate pair leaves no half behind.
 */
#include "text_limit.h"

#include <QLineEdit>

namespace telesend {

namespace {

// The text without unpaired surrogates; `cursor` moves back over what goes before it.
QString WithoutLoneSurrogates(const QString& text, int& cursor) {
  QString kept;
  kept.reserve(text.size());
  const int before = cursor;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool paired = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ||
                        (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
    if (c.isSurrogate() && !paired) {
      // Compared with the original position, since `cursor` itself moves: with the cursor at 5, a
      // half dropped at index 4 leaves it at 4.
      if (i < before) --cursor;
      continue;
    }
    kept += c;
  }
  return kept;
}

}  // namespace

void LimitText(QLineEdit& edit, int limit) {
  edit.setMaxLength(limit);
  QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit](const QString& text) {
    int cursor = edit.cursorPosition();
    const QString kept = WithoutLoneSurrogates(text, cursor);
    // setText below fires this handler again; the second pass drops nothing and stops here.
    if (kept.size() == text.size()) return;
    edit.setText(kept);
    edit.setCursorPosition(cursor);
  });
}

}  // namespace telesend
