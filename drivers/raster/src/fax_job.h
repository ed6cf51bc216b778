#pragma once

// The fax build's part of a document: the Simple-mode dialogue at its start (or the switch to
// browser mode, or the job cancelled), and the worker's end and browser mode at its end.
#include <string>

#include "pdev.h"

namespace qx71xpgd {

// Set while the job's fax parameter block is with the PJL library.
bool& FaxCommandReceived();

// At DrvStartDoc with the library's job open: false when the job was cancelled (the library's
// job ended, the worker told to end, the spooler's job cancelled).
bool StartFaxJob(Pdev& pdev);
// At DrvEndDoc after TerminateImage (`terminated` its result, `digest` the job digest) while the
// job state still holds the client address; the job state is cleared after it.
void EndFaxJob(Pdev& pdev, bool terminated, const WCHAR* digest);

}  // namespace qx71xpgd
