#pragma once

// The error category of the Windows error numbers that the platform layer's last error uses
// (ERROR_ACCESS_DENIED 5 ...). Its messages are the system's texts for those numbers, without the
// closing period, as boost gives them on Windows; an unknown number gives "Unknown error (N)".
#include <boost/system/error_code.hpp>

namespace bramble {

const boost::system::error_category& win32_category() noexcept;

}  // namespace bramble
