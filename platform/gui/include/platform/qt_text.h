#pragma once

// UTF-16 text of the platform and the suite as a QString, for the widgets that show it.
#include <QString>

#include <string>

namespace platform::gui {

inline QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace platform::gui
