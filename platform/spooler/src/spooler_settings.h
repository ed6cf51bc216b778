#pragma once

// The spooler's settings as read from the Print key within a store step. Private to the spooler.
#include "platform/spooler_settings.h"
#include "spooler_store.h"

namespace platform::spooler {

SpoolerSettings SettingsFrom(const Key& print);

}  // namespace platform::spooler
