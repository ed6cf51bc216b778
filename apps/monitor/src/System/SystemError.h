#pragma once

// The error of the device monitor's system calls: the calling thread's last error with its
// Windows number and text. Throw it with BOOST_THROW_EXCEPTION right after the failed call.
#include "bramble/exception.h"
#include "bramble/win32_category.h"
#include "platform/error.h"

namespace Watchpost {

class SystemError : public bramble::system_error {
 public:
  SystemError() : bramble::system_error(static_cast<int>(GetLastError()), bramble::win32_category()) {}
};

}  // namespace Watchpost
