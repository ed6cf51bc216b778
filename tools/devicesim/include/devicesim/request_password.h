#pragma once

// Password elements of the XML command protocol. A client scrambles each password element of a
// request with a key text made from the instant in its Date header (RequestDateKey: seconds,
// hour, month, four-digit year, day, minute, 14 digits, in GMT); the device rebuilds the key from
// the same header and unscrambles the element with the codec library. A request whose Date header
// is missing or not of the form "Thu, 26 Apr 2012 01:36:34 GMT", or whose element was scrambled
// with another key, gives no password, as on a device.
#include <optional>
#include <string>
#include <string_view>

#include "devicesim/exchange.h"
#include "devicesim/xml_element.h"

namespace devicesim {

// The key text of an HTTP date ("%a, %d %b %Y %H:%M:%S GMT"), or nothing for another form.
std::optional<std::string> RequestDateKey(std::string_view httpDate);

// The password of a scrambled text (64 hexadecimal digits) under the key, or nothing when it does
// not unscramble to a password.
std::optional<std::string> UnscramblePassword(std::string_view scrambled, std::string_view dateKey);

// The password that a request's password element carries, with the key of its Date header.
std::optional<std::string> RequestPassword(const Request& request, const Element& passwordElement);

}  // namespace devicesim
