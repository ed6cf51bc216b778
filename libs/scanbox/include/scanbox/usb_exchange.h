#pragma once

// One scan box command over Still Image: the request written behind its announcing escape (or as
// a command descriptor to a driver without the escape), the answer read back as a 32-bit
// little-endian length and the body, parsed into the same command. The caller holds the device's
// lock. The XML command library is reached through its function table.
#include "platform/sti.h"
#include "tavxwire/tavxwire.h"

namespace scanbox {

// Writes the command's request (POST "/ScanBox.cgi", no job escape lines) announced by its
// operation code (the command's user value).
bool SendBoxCommand(const HttpXmlApiTable& api, IStiDevice& device, HXMLCMD command);
// Resets the command and parses the device's answer into it; an answer of length 0 or above
// kMaxBoxAnswerBytes fails before anything is allocated for it.
bool ReceiveBoxAnswer(const HttpXmlApiTable& api, IStiDevice& device, HXMLCMD command);
// Exactly `size` bytes in one raw read.
bool ReadUsbExactly(IStiDevice& device, void* buffer, DWORD size);

}  // namespace scanbox
