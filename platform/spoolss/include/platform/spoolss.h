#pragma once

// spoolss.so, loaded by name ("spoolss.dll"): the spooler's calls that switch a driver between the
// spooler's own identity and its client's. Both are token no-ops here, since the account a process
// runs as is process-wide, its mark read once at start (platform/account.h): RevertToPrinterSelf
// answers a token that ImpersonatePrinterClient takes back.
#include "platform/export.h"
#include "platform/types.h"

// The token of the client to give back later; never null.
SUITE_EXPORT HANDLE RevertToPrinterSelf();
// TRUE for a token RevertToPrinterSelf gave; FALSE with ERROR_INVALID_HANDLE for any other.
SUITE_EXPORT BOOL ImpersonatePrinterClient(HANDLE token);

using PFN_RevertToPrinterSelf = decltype(&RevertToPrinterSelf);
using PFN_ImpersonatePrinterClient = decltype(&ImpersonatePrinterClient);
