#pragma once

// Sending a spooled job to its printer's port. Private to the spooler.
#include "platform/types.h"

namespace platform::spooler {

// Sends job `id` to the port of its printer. On success the job goes (or, on a printer that keeps
// printed jobs, stays as printed); on failure it stays with JOB_STATUS_ERROR. A job that is
// spooling, paused, printed, or printing in another process or thread is left alone (success): a
// job is never sent twice at once. Deleting the job stops its send (ERROR_PRINT_CANCELLED). The
// Windows error.
DWORD DeliverJob(DWORD id);

}  // namespace platform::spooler
