#pragma once

// The fax driver's service pipe, where the program answers for the job: its fax parameter block,
// or "Cancel". The driver serves one connection per job and removes the pipe once it has read an
// answer, so a second answer finds no pipe.
#include <memory>
#include <string>
#include <string_view>

#include "platform/named_pipe.h"

namespace telesend {

// "\\.\pipe\tervanesvc", or the same pipe on the print server `serverName` when that begins with
// two backslashes and `pipeLocalId` is 0.
std::u16string ServicePipeName(std::u16string_view serverName, unsigned pipeLocalId);

// Opens the pipe for reading and writing; nullptr (logged) when none is there, it is on another
// computer, or its server runs as another user.
std::unique_ptr<platform::NamedPipe> OpenServicePipe(std::u16string_view serverName, unsigned pipeLocalId);

// Writes the six bytes "Cancel" when the pipe opens; false when it wrote nothing.
bool SendCancel(std::u16string_view serverName, unsigned pipeLocalId);

}  // namespace telesend
