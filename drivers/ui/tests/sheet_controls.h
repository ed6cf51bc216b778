#pragma once

// What the sheet tests do with a page's controls as a person does. Header-only: the tests link Qt
// Widgets and Qt Test.
#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

#include "gui_testing/gui_testing.h"

namespace ui_testing {

// Chooses the item with `value` in combo box `id`.
inline void Choose(QWidget* page, const char* id, int value) {
  auto* combo = gui_testing::Child<QComboBox>(page, id);
  const int index = combo->findData(value);
  ASSERT_GE(index, 0) << id << " " << value;
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

}  // namespace ui_testing
