#pragma once

// The device's answers to command documents: a RESPONSE root holding RESULT (REQUEST commands)
// or CODE (JOB commands), and the answer to a COMMAND the path does not know.
#include <string_view>

#include "devicesim/command_document.h"
#include "devicesim/exchange.h"
#include "devicesim/xml_element.h"

namespace devicesim {

inline constexpr std::string_view kResultSuccess = "SUCCESS";
inline constexpr int kCodeSuccess = 600;
// The user a command names is not a user of the device.
inline constexpr std::string_view kResultNoSuchUser = "FAIL_NO_SUCH_USER";
// What the device answers to a COMMAND it does not know, by document kind.
inline constexpr std::string_view kResultUnknownCommand = "FAIL_UNKNOWN_COMMAND";
inline constexpr int kCodeUnknownCommand = 800;

// <RESPONSE><RESULT>result</RESULT></RESPONSE>; handlers add their elements to it.
Element ResultResponse(std::string_view result);
// <RESPONSE><CODE>code</CODE></RESPONSE>
Element CodeResponse(int code);

Answer UnknownCommandAnswer(DocumentKind kind);

}  // namespace devicesim
