/*
 * Checks the conversion of dialog units to pixels at two font sizes, with expected values computed
 * from the font's own metrics so that they hold for whichever font is installed. It then places a
 * control and compares its geometry with the same conversion.
 */
#include "platform/dialog_units.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

using platform::gui::DialogUnitRect;

TEST(DialogUnits, FollowTheDialogsFontAndRoundToTheNearestPixel) {
  // QApplication keeps references to argc and argv, so they must outlive it.
  int argc = 1;
  char name[] = "dialog_units_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  for (const int pixels : {12, 23}) {
    QWidget dialog;
    QFont font = dialog.font();
    font.setPixelSize(pixels);
    dialog.setFont(font);
    const QFontMetrics metrics(font);
    const int charWidth = metrics.averageCharWidth(), lineHeight = metrics.height();
    ASSERT_GT(charWidth, 3);
    ASSERT_GT(lineHeight, 7);

    // Rounded to nearest, halves up, as Windows scales dialog units.
    const auto round = [](int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; };
    // Each value is rounded by itself, the width apart from the x. With a charWidth of 6, one unit
    // across is (6 + 2) / 4 = 2 pixels, 1.5 rounded up.
    const struct {
      QRect units, pixels;
    } cases[] = {
        {{0, 0, 4, 8}, {0, 0, charWidth, lineHeight}},  // four across, eight down: one character
        {{4, 8, 40, 16}, {charWidth, lineHeight, 10 * charWidth, 2 * lineHeight}},
        {{1, 1, 3, 7},
         {round(1, charWidth, 4), round(1, lineHeight, 8), round(3, charWidth, 4), round(7, lineHeight, 8)}},
        {{162, 12, 66, 14},
         {round(162, charWidth, 4), round(12, lineHeight, 8), round(66, charWidth, 4), round(14, lineHeight, 8)}},
    };
    for (const auto& c : cases)
      EXPECT_EQ(DialogUnitRect(dialog, c.units.x(), c.units.y(), c.units.width(), c.units.height()), c.pixels)
          << pixels << " px, units " << c.units.x() << "," << c.units.y() << " " << c.units.width() << "x"
          << c.units.height();

    // A control is placed in its dialog's units, whatever its own font.
    QPushButton button(&dialog);
    // Three times the dialog's size, so a conversion using the button's own font would give a
    // different rectangle.
    QFont large = font;
    large.setPixelSize(pixels * 3);
    button.setFont(large);
    platform::gui::PlaceByDialogUnits(button, 162, 12, 66, 14);
    EXPECT_EQ(button.geometry(), DialogUnitRect(dialog, 162, 12, 66, 14));
  }
}
