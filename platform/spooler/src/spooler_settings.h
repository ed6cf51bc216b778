#pragma once

// The spooler's settings as read from the Print key within a store step. Private to the spooler.
#include "platform/spooler_settings.h"
#include "spooler_store.h"

namespace platform::spooler {

SpoolerSettings SettingsFrom(const Key& print);

// The write limit WritePrinter applies, so that a job's writes need not read the store: kept as a
// document starts and as this process stores the settings.
void KeepWriteLimit(DWORD limit);
DWORD WriteLimit();

}  // namespace platform::spooler
