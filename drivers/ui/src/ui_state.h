#pragma once

// The interface DLL's process-wide state: its one lock (a critical section: the thread that
// holds it may enter again), the module and its driver file, the user's country code, the custom
// paper list, the working paper table, the cached setting groups and the paper form names. The
// lists, the table and the caches are touched only under the lock.
#include <array>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "driverrecord/paper_table.h"
#include "driverrecord/records.h"

namespace qx71xpui {

std::recursive_mutex& GlobalLock();
using LockGuard = std::lock_guard<std::recursive_mutex>;

// Process attach and detach (DllMain): the country code is read at attach.
void AttachProcess(HINSTANCE module);
void DetachProcess();

// The folder of this module and the build's driver file in it.
std::filesystem::path ModuleFolder();
std::u16string DriverIni();
INT IniInt(const char16_t* section, const char16_t* key, INT fallback);

// The user's country code (LOCALE_ICOUNTRY as a number), -1 when it cannot be read; CountryCode()
// is the value last read.
INT ReadCountryCode();
INT CountryCode();

// The custom paper list and the flag that its papers came from the caller's DEVMODE.
struct CustomPaperList {
  std::array<driverrecord::CustomPaperEntry, driverrecord::kCustomPaperSlots> entries{};
  INT count = 0;
  bool fromDevmode = false;
  INT devmodeCount = 0;
};
CustomPaperList& CustomPapers();

// The working paper table: the master table's fixed papers, then one record a custom paper and
// the user-defined size when the caller asked for it.
std::vector<driverrecord::PaperTable>& WorkingPapers();

// The last settings: the groups of the queue's record (printer form; the fax build keeps its form
// beside), empty until first filled.
struct CachedGroups {
  bool filled = false;
  driverrecord::PrinterData printer{};
  driverrecord::fax::PrinterData fax{};
};
CachedGroups& Cached();

// The paper code last seen by the document call, and the user-defined size it asked for.
struct LastPaper {
  INT code = -1;
  SHORT width = 0;
  SHORT length = 0;
};
LastPaper& LastSeenPaper();

// The paper form names, one a working record, built once per process.
std::vector<std::u16string>& FormNames();

}  // namespace qx71xpui
