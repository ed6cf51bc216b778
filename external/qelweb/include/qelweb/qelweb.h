#pragma once

// The web port monitor's helper program, as the fax interface DLL knows it: started hidden from
// the system folder, it stores its process id (REG_DWORD) under the monitor's key and waits
// until it is ended.
namespace qelweb {

inline constexpr const char* kProgram = "qelweb.exe";
inline constexpr const char16_t* kMonitorKey =
    u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Tervane Netwharf Port Monitor";
inline constexpr const char16_t* kProcessIdValue = u"FaxIeExecProcessID";

}  // namespace qelweb
