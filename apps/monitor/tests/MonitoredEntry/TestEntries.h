/*
 * Builds properties and events with every required value filled in, so a test sets only what it is
 * about; MakeProperty takes its config from ValidConfig.
 */
#pragma once

// Small fixtures shared by the entry tests: valid properties and events.
#include <string>

#include "MonitoredEntry/Entry.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::MonitoredEntry::testing {

inline Config ValidConfig() { return Config{25, 1800000, true, 10000, false, true}; }

inline EntryProperty MakeProperty(const std::u16string& host, bool monitoring = true) {
  EntryProperty property;
  property.SetMonitoring(monitoring);
  property.SetMFP(MFP(std::nullopt, host, 80, 443, false));
  property.SetUser(User(std::nullopt, u"user", Password()));
  property.SetConfig(ValidConfig());
  return property;
}

// The default time has seconds; comparing it with a time without them throws
// IncompatibleTimeString.
inline EventProperty MakeEvent(const std::u16string& info, const char* time = "Tue, 10 Jun 2008 04:00:00 GMT") {
  return EventProperty(u"Scan", info, std::nullopt, std::nullopt, RSS::EventTime(time));
}

}  // namespace Watchpost::MonitoredEntry::testing
