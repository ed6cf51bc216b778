#pragma once

// The exports of the probe module (PlatformProbe.so), and their types for binding it by name.
#include "platform/export.h"
#include "platform/types.h"

SUITE_EXPORT HMODULE ProbeCurrentModule();
SUITE_EXPORT DWORD ProbeModuleFileName(WCHAR* buffer, DWORD size);
SUITE_EXPORT HMODULE ProbeLoadLibrary(const char* fileName);
SUITE_EXPORT int ProbeAnswer();
// Answers `value` through the export guard, or fails as `failure` asks: 1 out of memory, 2 a
// standard exception, 3 an exception of no standard type. A failure answers -1 with the last error
// ERROR_OUTOFMEMORY for the first kind, ERROR_GEN_FAILURE for the others.
SUITE_EXPORT int ProbeGuarded(int failure, int value);

using PFN_ProbeCurrentModule = decltype(&ProbeCurrentModule);
using PFN_ProbeModuleFileName = decltype(&ProbeModuleFileName);
using PFN_ProbeLoadLibrary = decltype(&ProbeLoadLibrary);
using PFN_ProbeAnswer = decltype(&ProbeAnswer);
using PFN_ProbeGuarded = decltype(&ProbeGuarded);
