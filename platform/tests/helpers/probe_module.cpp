// A small module for the module tests: it answers with what the platform layer says about the
// module it is compiled into, and loads modules as a module of its own folder does.
#include "probe_module.h"

#include <new>
#include <stdexcept>

#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/module.h"

namespace {

int ResultOfFailure() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_OUTOFMEMORY);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return -1;
}

}  // namespace

SUITE_EXPORT HMODULE ProbeCurrentModule() { return platform::CurrentModule(); }

SUITE_EXPORT DWORD ProbeModuleFileName(WCHAR* buffer, DWORD size) {
  return GetModuleFileNameW(platform::CurrentModule(), buffer, size);
}

SUITE_EXPORT HMODULE ProbeLoadLibrary(const char* fileName) { return LoadLibrary(fileName); }

SUITE_EXPORT int ProbeAnswer() { return 42; }

SUITE_EXPORT int ProbeGuarded(int failure, int value) {
  return platform::GuardExport(
      [&] {
        if (failure == 1) throw std::bad_alloc();
        if (failure == 2) throw std::runtime_error("probe");
        if (failure == 3) throw failure;
        return value;
      },
      ResultOfFailure);
}
