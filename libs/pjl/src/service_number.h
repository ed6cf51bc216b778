#pragma once

#include "platform/types.h"

namespace pjlkit {

// The next job's service number, 1 to 99999999 and then 1 again. The counter is one for every
// process of the machine, kept in the registry under a named lock, so jobs of two printing
// processes never share a number (the device keeps one job a number); when the registry cannot
// be used the process counts on from its own last number.
INT NextServiceNumber(INT previous);

}  // namespace pjlkit
