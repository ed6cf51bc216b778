// A small module for the module tests: it answers with what the platform layer says about the
// module it is compiled into, and loads modules as a module of its own folder does.
#include "platform/export.h"
#include "platform/module.h"

SUITE_EXPORT HMODULE ProbeCurrentModule() { return platform::CurrentModule(); }

SUITE_EXPORT DWORD ProbeModuleFileName(WCHAR* buffer, DWORD size) {
  return GetModuleFileNameW(platform::CurrentModule(), buffer, size);
}

SUITE_EXPORT HMODULE ProbeLoadLibrary(const char* fileName) { return LoadLibrary(fileName); }

SUITE_EXPORT int ProbeAnswer() { return 42; }
