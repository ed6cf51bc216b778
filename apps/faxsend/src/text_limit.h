#pragma once

// Edit boxes that stop the typing at a limit in UTF-16 units, as the box's own limit does, without
// ever keeping half of a surrogate pair that the limit cut (the device would get U+FFFD).
class QLineEdit;

namespace telesend {

void LimitText(QLineEdit& edit, int limit);

}  // namespace telesend
