#pragma once

// Checks that a dialog shows its texts whole at the font it has (the platform's default face):
// no label, button, group box title, tab or list header is narrower than its text, a label that
// wraps its text at words has room for all its lines (and no word wider than itself), every tab of
// a tab bar is in view without scroll buttons, and no list scrolls sideways while its columns fit.
// Header-only: the test links Qt Widgets.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace platform_testing {

// The text as shown: a single `&` marks the mnemonic and takes no room.
inline QString ShownText(QString text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

inline std::vector<std::string> CutTextFaults(QWidget& dialog) {
  std::vector<std::string> faults;
  const auto fault = [&](const QWidget& widget, const QString& text, int need, int have) {
    faults.push_back((widget.objectName().isEmpty() ? std::string(widget.metaObject()->className())
                                                    : widget.objectName().toStdString()) +
                     " \"" + text.toStdString() + "\": needs " + std::to_string(need) + " pixels, has " +
                     std::to_string(have));
  };
  const auto width = [](const QWidget& widget, const QString& text) {
    int widest = 0;
    for (const QString& line : ShownText(text).split('\n'))
      widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
  };
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&dialog) || label->text().isEmpty() || !label->pixmap().isNull() ||
        label->textFormat() == Qt::RichText)
      continue;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (!label->wordWrap()) {
      const int need = width(*label, label->text()) + 2 * label->margin();
      if (need > label->contentsRect().width()) fault(*label, label->text(), need, label->contentsRect().width());
      continue;
    }
    // The lines the label breaks its text into at its width: as tall as it, none wider.
    const QRect lines = label->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap | label->alignment(), ShownText(label->text()));
    if (lines.width() > room.width()) fault(*label, label->text(), lines.width(), room.width());
    if (lines.height() > room.height()) fault(*label, label->text() + " (lines)", lines.height(), room.height());
  }
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&dialog) || button->text().isEmpty() || button->parent() == nullptr) continue;
    int need = 0;
    if (qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr) {
      need = button->sizeHint().width();
    } else if (qobject_cast<QPushButton*>(button) != nullptr) {
      // The text between the button's margins and frame (the style's least width for a button is
      // no text's need).
      const QStyle& style = *button->style();
      need = std::min(button->sizeHint().width(),
                      width(*button, button->text()) + 2 * style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                          2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    } else {
      continue;  // tool buttons and the like show icons
    }
    if (need > button->width()) fault(*button, button->text(), need, button->width());
  }
  for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
    if (!box->isVisibleTo(&dialog) || box->title().isEmpty()) continue;
    const int need = width(*box, box->title()) + 2 * box->fontMetrics().horizontalAdvance(' ');
    if (need > box->width()) fault(*box, box->title(), need, box->width());
  }
  for (QTabBar* bar : dialog.findChildren<QTabBar*>()) {
    if (!bar->isVisibleTo(&dialog)) continue;
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i)) continue;
      const QRect tab = bar->tabRect(i);
      const int need = width(*bar, bar->tabText(i));
      if (need > tab.width() || tab.right() >= bar->width()) fault(*bar, bar->tabText(i), need, tab.width());
    }
    // Scroll buttons cover the tabs at the bar's end.
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>())
      if (scroll->isVisibleTo(bar)) fault(*bar, "(scroll buttons)", 0, bar->width());
  }
  for (QHeaderView* header : dialog.findChildren<QHeaderView*>()) {
    if (!header->isVisibleTo(&dialog) || header->orientation() != Qt::Horizontal || header->model() == nullptr)
      continue;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
      if (text.isEmpty()) continue;
      // A list that elides its headers gives the cut text.
      const int need = width(*header, text) + 2 * margin;
      if (text.endsWith(QChar(0x2026)) || need > header->sectionSize(section))
        fault(*header, text, need, header->sectionSize(section));
    }
  }
  for (QAbstractScrollArea* area : dialog.findChildren<QAbstractScrollArea*>()) {
    const QHeaderView* header = area->findChild<QHeaderView*>();
    if (!area->isVisibleTo(&dialog) || header == nullptr || header->orientation() != Qt::Horizontal) continue;
    if (area->horizontalScrollBar()->isVisible() && header->length() <= area->viewport()->width() + 1)
      fault(*area, "(sideways scroll bar)", header->length(), area->viewport()->width());
  }
  return faults;
}

}  // namespace platform_testing
