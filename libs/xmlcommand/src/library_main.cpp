// Start-up and shut-down of the library as it is loaded into and unloaded from a process.
#include "http_xml_app.h"
#include "platform/module.h"

namespace {

__attribute__((constructor)) void StartLibrary() { TheApp().InitInstance(platform::CurrentModulePath()); }

__attribute__((destructor)) void StopLibrary() { TheApp().ExitInstance(); }

}  // namespace
