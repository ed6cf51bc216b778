#pragma once

// Checks of a dialog's keyboard mnemonics as a person uses them. Header-only: the test links Qt
// Widgets and Qt Test.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace platform_testing {

// The letter after a label text's single `&` ("&&" is a shown ampersand); null when none.
inline QChar Mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1];
    ++i;
  }
  return {};
}

// How many of `dialog`'s labels have a mnemonic, so that a test sees a dialog that lost its labels.
inline int LabelsWithMnemonics(const QWidget& dialog) {
  int count = 0;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (!Mnemonic(label->text()).isNull()) ++count;
  return count;
}

// What is wrong with the mnemonics of `dialog`'s labels: a label without a buddy shows its `&`
// and its Alt shortcut does nothing; one with a buddy must move the focus there on Alt+letter
// (a disabled control is skipped, as Windows skips it). Shows and activates the dialog.
inline std::vector<std::string> MnemonicFaults(QWidget& dialog) {
  std::vector<std::string> faults;
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  if (!QTest::qWaitForWindowActive(&dialog)) return {"the dialog did not become active"};
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    const QChar letter = Mnemonic(label->text());
    if (letter.isNull()) continue;
    const std::string name = label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"";
    QWidget* buddy = label->buddy();
    if (!buddy || !dialog.isAncestorOf(buddy)) {
      faults.push_back(name + ": no control of the dialog as buddy");
      continue;
    }
    if (!buddy->isEnabled()) continue;
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QTest::keyClick(&dialog, static_cast<Qt::Key>(letter.toUpper().unicode()), Qt::AltModifier);
    if (!buddy->hasFocus()) faults.push_back(name + ": Alt+" + QString(letter).toStdString() + " misses its control");
  }
  return faults;
}

}  // namespace platform_testing
