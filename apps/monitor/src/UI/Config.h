#pragma once

// The device monitor's settings file, config.dat in the data folder: 46 keys with their defaults,
// version 1.0, read once at start. Load() also checks the limits, derives the information
// server's time-out records and the default entry property; Publish() copies what the core reads
// into ConfigSnapshot and installs the time-outs with IS::SetConfig.
//
// ENTRY_MAX and EVENT_LOG_MAX_LIMIT are taken at most as ConfigSnapshot's ceilings, so that what
// the entries can hold always fits data.dat's read bound.
//
// A malformed file (a key missing, or a value that is not a number, or not 0 or 1 for a switch)
// is rewritten at once with what was read and the defaults for the rest; the malformed file stays
// as config.bak. A limit out of range (a maximum below its minimum, ENTRY_MAX, EVENT_LOG_MAX_LIMIT
// or DETECTED_EVENT_QUEUE_SIZE below 1, PORT outside 1-65535, a negative interval, time-out or
// retry count) throws InvalidSetting; any other read failure passes bramble's exception on.
#include <cstdint>
#include <memory>

#include <boost/exception/info.hpp>
#include <string>

#include "IS/Config.h"
#include "MonitoredEntry/Entry.h"
#include "bramble/exception.h"

namespace Watchpost {

class Config {
 public:
  // A limit out of range; the key rides along as KeyInfo.
  class InvalidSetting : public bramble::runtime_error {};
  using KeyInfo = boost::error_info<struct KeyInfoTag, std::string>;

  // The process-wide object, made on first use; it reads nothing until Load().
  static Config& Instance();

  // A settings object of its own (tests); the program uses Instance().
  Config();

  void Load();
  // Writes ConfigSnapshot's values (the subscribe wait limit among them) and IS::SetConfig.
  void Publish() const;

  std::int32_t GetPort() const;
  std::int32_t GetEntryMax() const;
  std::int32_t GetEventLogMaxLimit() const;
  std::int32_t GetDetectedEventQueueSize() const;
  std::int32_t GetRegularSerializeIntervalMS() const;
  std::int32_t GetSubscribeIntervalMS() const;
  std::int32_t GetRetrySubscribeIntervalMS() const;
  std::int32_t GetMachineMonitorIntervalMS() const;
  std::int32_t GetPopupEventEraseIntervalMS() const;
  bool GetEntryDefaultEnableEventRead() const;
  bool GetEntryDefaultEnableDeleteMsg() const;

  // 2 x retry count x (connect + send + receive) of the subscription's record, in milliseconds;
  // held at the largest 32-bit value where it would be larger.
  std::int32_t GetSubscribeWaitLimit() const;
  const MonitoredEntry::EntryProperty& GetDefaultEntryProperty() const;
  const IS::Config& GetISConfig() const;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost
