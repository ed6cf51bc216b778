#pragma once

// Sending a spooled job to its printer's port. Private to the spooler.
#include "platform/types.h"

namespace platform::spooler {

// Sends job `id` to the port of its printer. On success the job goes (or, on a printer that keeps
// printed jobs, stays as printed); on failure it stays with JOB_STATUS_ERROR. The Windows error.
DWORD DeliverJob(DWORD id);

}  // namespace platform::spooler
