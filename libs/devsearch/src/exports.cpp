// The exports of tavfhawk over the library's one CFindhawkDLLApp.
#include "findhawk_app.h"
#include "findhawk_calls.h"
#include "findhawk_log.h"
#include "lrc/lrc_reader.h"
#include "platform/module.h"
#include "tavfhawk/tavfhawk.h"

namespace {

// Loading opens the string file and checks the log; unloading closes the string file.
struct FindhawkModule {
  // The member app is built before this body runs, so it exists by the time the string file and
  // the log are opened.
  FindhawkModule() : app(platform::CurrentModulePath()) {
    CLrcReader::Open(platform::CurrentModule());
    findhawk_log::Open(platform::CurrentModulePath());
  }
  // Closes in the reverse order of opening; app is destroyed only after this body.
  ~FindhawkModule() {
    findhawk_log::Close();
    CLrcReader::Close();
  }
  CFindhawkDLLApp app;
};

// A static object, so its constructor runs while the library is loaded and its destructor when it
// is unloaded. All exports that search or select share its app, and with it the settings held in
// memory.
FindhawkModule theModule;

}  // namespace

SUITE_EXPORT BOOL FHAGetSelectedMFPAddrW(HWND parent, tagFHAMFPADDRW* address, DWORD flags, LPCWSTR initialAddress,
                                         int* error) {
  return findhawk_calls::GetSelectedW(theModule.app, parent, address, flags, initialAddress, error);
}

SUITE_EXPORT BOOL FHAGetSelectedMFPAddrA(HWND parent, tagFHAMFPADDRA* address, DWORD flags, LPCSTR initialAddress,
                                         int* error) {
  return findhawk_calls::GetSelectedA(theModule.app, parent, address, flags, initialAddress, error);
}

SUITE_EXPORT tagFHAMFPADDRW* FHAGetDetectedMFPAddrW(HWND parent, DWORD flags, UINT* count, int* error) {
  // Without a port of its own the call searches on the one in the shared settings, which an
  // earlier SpecifyPort call may have changed.
  return findhawk_calls::GetDetectedW(theModule.app, parent, flags, count, error, std::nullopt);
}

SUITE_EXPORT tagFHAMFPADDRA* FHAGetDetectedMFPAddrA(HWND parent, DWORD flags, UINT* count, int* error) {
  return findhawk_calls::GetDetectedA(theModule.app, parent, flags, count, error, std::nullopt);
}

SUITE_EXPORT tagFHAMFPADDRW* FHAGetDetectedMFPAddrSpecifyPortW(HWND parent, DWORD flags, UINT* count, int* error,
                                                               int sendPort) {
  // The port is handed on as an int; the shared body cuts it to 16 bits.
  return findhawk_calls::GetDetectedW(theModule.app, parent, flags, count, error, sendPort);
}

SUITE_EXPORT tagFHAMFPADDRA* FHAGetDetectedMFPAddrSpecifyPortA(HWND parent, DWORD flags, UINT* count, int* error,
                                                               int sendPort) {
  return findhawk_calls::GetDetectedA(theModule.app, parent, flags, count, error, sendPort);
}

// Both forms end in the same untyped free, since the records are plain data. The memory must come
// back through here because this library's allocator provided it.
SUITE_EXPORT void FHAFreeMFPAddrW(tagFHAMFPADDRW* addresses) { findhawk_calls::FreeAddresses(addresses); }

SUITE_EXPORT void FHAFreeMFPAddrA(tagFHAMFPADDRA* addresses) { findhawk_calls::FreeAddresses(addresses); }
