#pragma once

// A picture of a widget as a person would see it, written for a look after the test: into
// "screenshots/<name>.png" under the working folder, which ctest sets to the test's build folder.
// Header-only: the test links Qt Widgets.
#include <QDir>
#include <QString>
#include <QWidget>

namespace platform_testing {

inline bool SaveScreenshot(QWidget& widget, const QString& name) {
  if (!QDir().mkpath("screenshots")) return false;
  return widget.grab().save("screenshots/" + name + ".png");
}

}  // namespace platform_testing
