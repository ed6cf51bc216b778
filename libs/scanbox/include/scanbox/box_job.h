#pragma once

// The shape every scan box command has, built through the XML command library's table: the
// request parameter "version" 2, the operation code kept in the command (the USB hosts send it
// ahead of the request), and JOB { COMMAND word, TYPE STORAGE, PARAM { STORAGE { fill } } }.
#include <functional>

#include "tavxwire/tavxwire.h"

namespace scanbox {

// Resets `command` (made with ScanBoxElementNames) and builds the command into it; a begin that
// fails skips its contents. Nothing for a null command.
void BuildBoxJob(const HttpXmlApiTable& api, HXMLCMD command, const char* word, int operation,
                 const std::function<void(HXMLCMD)>& fill);

}  // namespace scanbox
