#pragma once

// The failures of one exchange with a device. Every class but SystemError derives from Error, so
// the monitors catch one base class and try again in their next cycle.
#include "bramble/exception.h"
#include "bramble/win32_category.h"

namespace Watchpost::HTTP {

class Error : public bramble::communication_failure {};
// The session to the device could not be opened.
class OpenFailure : public Error {};
// The reply is not what was asked for.
class InvalidResponse : public Error {};
// An element does not hold the expected value.
class InvalidContentType : public InvalidResponse {};
// Status 403.
class NoAuthority : public Error {};
// A status other than 200 and 403 (redirects included).
class ServerError : public Error {};

// The library refused to build a request; carries its error code.
class SystemError : public bramble::system_error {
 public:
  explicit SystemError(int code) : bramble::system_error(code, bramble::win32_category()) {}
};

}  // namespace Watchpost::HTTP
