#pragma once

// A print queue of the driver in the spooler stand-in, for the tests that store records on it.
#include <string>

#include "platform/types.h"

namespace driverrecord_testing {

inline constexpr const char16_t* kDriverName = u"Record Driver";

// Installs the driver and adds the queue on `port`; the handle has full access (null on failure).
HANDLE AddRecordQueue(const std::u16string& name, const std::u16string& port);

}  // namespace driverrecord_testing
