#pragma once

// The fax driver's service pipe, where the program answers for the job: its fax parameter block,
// or "Cancel". The driver serves one connection per job and removes the pipe once it has read an
// answer, so a second answer finds no pipe. Each job's pipe carries the process id of the driver's
// worker that started the program for it, so a program never answers another job.
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/named_pipe.h"

namespace telesend {

// "\\.\pipe\tervanesvc_<startedBy>", or the same pipe on the print server `serverName` when that
// begins with two backslashes and `pipeLocalId` is 0.
std::u16string ServicePipeName(std::u16string_view serverName, unsigned pipeLocalId, int startedBy);

// How long an open waits on its clock for a free instance of a pipe whose instances are all busy.
inline constexpr platform::Clock::Duration kServicePipeWait{1000};

// Opens the pipe for reading and writing; nullptr (logged) at once when none is there, after
// kServicePipeWait when every instance stays busy, when it is on another computer, or when its
// server runs as another user.
std::unique_ptr<platform::NamedPipe> OpenServicePipe(std::u16string_view serverName, unsigned pipeLocalId,
                                                     int startedBy, platform::Clock& clock = platform::SystemClock());

// Writes the six bytes "Cancel" when the pipe opens; false when it wrote nothing.
bool SendCancel(std::u16string_view serverName, unsigned pipeLocalId, int startedBy,
                platform::Clock& clock = platform::SystemClock());

}  // namespace telesend
