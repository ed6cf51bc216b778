#pragma once

// The usbplug program as a function of its arguments (argv without the program's name):
//   plug [--printer ID] [--imaging ID] [--channel PATH]
//   unplug [--printer ID] [--imaging ID]
// It says on `out` what it did, or why not, and answers the exit code: 0 or the Windows error.
#include <ostream>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

DWORD RunUsbPlug(const std::vector<std::string>& arguments, std::ostream& out);

}  // namespace platform
