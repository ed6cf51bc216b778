#pragma once

// The entry database file, data.dat: a wide-character XML archive (archive version 5 and what this
// build writes), stored as UTF-8, holding the entry manager's table. Save builds the archive under
// the entry lock and writes it outside the lock, flushed and renamed over data.dat (mode 0600 in a
// 0700 folder: it holds passwords). Load reads data.dat into a new entry manager; on success
// data.dat is copied to data.bak, on failure to data.bad (before anything can overwrite it) and
// the exception goes to the caller with the holder unchanged. A data.dat larger than the read bound
// fails the same way; Save writes what ToBytes makes within it, and refuses bytes that still pass
// it (std::errc::file_too_large). Broken structure (repeated or
// unordered entry ids, NextID not above them, repeated event ids, more events than a log's Max)
// fails like a malformed file; an entry that fails its checks, or a second monitored entry on one
// host, loads with monitoring off.
#include <memory>
#include <string>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::MonitoredEntry {

// Set while the Config group EraseTime/EventRead/DeleteMsg is handled. After a failed Load it
// tells that the file has the older Config layout: a second Load then reads every Config without
// the group and takes the three values from the settings; the next Save clears it.
extern bool LegacyConfigMarker;

}  // namespace Watchpost::MonitoredEntry

namespace Watchpost {

class Serializer {
 public:
  // The largest data.dat read; a larger one is never written.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;

  // A shared cell that owns one entry manager.
  using Holder = std::shared_ptr<std::shared_ptr<MonitoredEntry::EntryManager>>;

  static Holder CreateEmpty();
  static void Load(const Holder& holder);
  // Reads data.bak (the last data.dat that loaded) into `holder`, as Load reads data.dat; the
  // exception when it cannot, the holder unchanged.
  static void LoadBackup(const Holder& holder);
  static void Save(const Holder& holder);
  static std::u16string GetDataFilePath();

  // The archive in memory: the bytes of data.dat for a manager, and a manager from such bytes
  // (checked as Load checks them; the exception of a malformed archive otherwise). Bytes that
  // would pass `bound` are made again without the older items of the latest feeds (all but the
  // last, the one the next feed is compared with), then without the oldest events of all logs,
  // each log from its oldest, until they fit or nothing more can be left out. Within the limits of
  // the settings nothing is ever left out of a file of the read bound; the manager itself is not
  // changed.
  static std::string ToBytes(MonitoredEntry::EntryManager& manager, std::size_t bound = kMaxFileBytes);
  static std::shared_ptr<MonitoredEntry::EntryManager> FromBytes(const std::string& bytes);
};

}  // namespace Watchpost
