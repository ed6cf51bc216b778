#pragma once

// The information server's failures. They derive from HTTP::Error, so one handler for that class
// catches every failed exchange with a device.
#include "HTTP/Errors.h"

namespace Watchpost::IS {

class Error : public Watchpost::HTTP::Error {};

// The device answered with a failure result.
class ErrorResult : public Error {};
class MachineBusy : public ErrorResult {};            // FAIL_MACHINE_BUSY
class InvalidMode : public ErrorResult {};            // FAIL_IS_NETWORK_MODE
class AuthenticateFailure : public ErrorResult {};    // FAIL_AUTHENTICATE
class MissingRSSFeed : public ErrorResult {};         // FAIL_NO_FEED_REGISTERED
class ListenPortUnreachable : public ErrorResult {};  // FAIL_LISTENPORT_UNREACHABLE
class MissingEntry : public ErrorResult {};           // FAIL_NO_SUCH_ENTRY
class MissingUser : public ErrorResult {};            // FAIL_NO_SUCH_USER

// The reply lacks RESULT or a required element, carries an unknown RESULT, or a value outside its
// set; also a device-supplied target that may not be asked for.
class InvalidResponse : public Error {};
// The fetched feed cannot be analysed.
class InvalidRSSFeed : public InvalidResponse {};

}  // namespace Watchpost::IS
