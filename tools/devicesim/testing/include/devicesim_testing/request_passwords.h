#pragma once

// Password elements of logged requests as the device reads them: a client scrambles each one under
// the key of its request's Date header, so a test compares the password, not the scrambled text.
#include <string>
#include <string_view>

#include "devicesim/request_log.h"

namespace devicesim::testing {

// `text` (the request's body or a part of it) with the text of each PASSWORD element that
// unscrambles under the request's Date key replaced by the password; every other byte as it is.
std::string WithPasswordsUnscrambled(const LoggedRequest& request, std::string_view text);

}  // namespace devicesim::testing
