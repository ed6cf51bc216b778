#pragma once

// The instant of a request as the Date header shows it and as the key text that scrambles the
// request's marked elements; both describe the same second.
#include <chrono>
#include <string>

namespace xwire {

// "%a, %d %b %Y %H:%M:%S GMT" with English names, in GMT.
std::string HttpDateText(std::chrono::system_clock::time_point when);
// RequestDateKey: "%S%H%m%Y%d%M" in GMT, 14 digits.
std::string RequestDateKeyText(std::chrono::system_clock::time_point when);

}  // namespace xwire
