/*
 * Keeps the monitor's settings in a bramble::config store and turns them into typed values for the
 * rest of the program. The tables at the top drive the work: one walk defines the keys, others
 * repair malformed values, check ranges and build the time-out records. Load() has to run before
 * Publish(), because Publish() copies what Derive() left in the private object. Most plain getters
 * read the store at each call, while the ranges, the time-out records and the default entry
 * property are copies that change only in Derive().
 */
#include "UI/Config.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <mutex>

#include "System/ConfigSnapshot.h"
#include "bramble/config.h"
#include "platform/text.h"

namespace Watchpost {
namespace {

// Decides how a value is parsed and in which type its default is defined: a 32-bit integer or a
// bool.
enum class Kind { Integer, Switch };

struct Key {
  const char* name;
  Kind kind;
  // For a Switch, any value other than 0 means on; setup() and RepairValues() convert it with !=
  // 0.
  std::int32_t defaultValue;
};

// Every key in the order the program defines them.
constexpr Key kKeys[] = {
    {"PORT", Kind::Integer, 61000},
    {"ENTRY_MAX", Kind::Integer, 3},
    {"EVENT_LOG_MAX_LIMIT", Kind::Integer, 50},
    {"REGULAR_CHECK_INTERVAL_MS_MIN", Kind::Integer, 60000},
    {"REGULAR_CHECK_INTERVAL_MS_MAX", Kind::Integer, 3600000},
    {"DETECTED_EVENT_QUEUE_SIZE", Kind::Integer, 50},
    {"REGULAR_SERIALIZE_INTERVAL_MS", Kind::Integer, 300000},
    {"SUBSCRIBE_INTERVAL_MS", Kind::Integer, 1800000},
    {"RETRY_SUBSCRIBE_INTERVAL_MS", Kind::Integer, 300000},
    {"MACHINE_MONITOR_INTERVAL_MS", Kind::Integer, 600000},
    {"POPUP_EVENT_ERASE_INTERVAL_MS", Kind::Integer, 10000},
    {"HTTP_CONNECT_TIMEOUT_MS", Kind::Integer, 30000},
    {"HTTP_RETRY", Kind::Integer, 1},
    {"HTTP_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"HTTP_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_MACHINE_SETTINGS_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_MACHINE_SETTINGS_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_USER_INFO_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_USER_INFO_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_USER_LIST_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_USER_LIST_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_DOWNLOAD_IMAGE_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_DOWNLOAD_IMAGE_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_IMAGE_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_IMAGE_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_PRINT_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_PRINT_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_THUMBNAIL_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_GET_THUMBNAIL_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_SUBSCRIBE_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_SUBSCRIBE_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_UNSUBSCRIBE_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_UNSUBSCRIBE_RECV_TIMEOUT_MS", Kind::Integer, 30000},
    {"ENTRY_DEFAULT_ENABLE_MONITORING", Kind::Switch, 1},
    {"ENTRY_DEFAULT_HTTP", Kind::Integer, 80},
    {"ENTRY_DEFAULT_HTTPS", Kind::Integer, 443},
    {"ENTRY_DEFAULT_SSL", Kind::Switch, 0},
    {"ENTRY_DEFAULT_LOG_MAX", Kind::Integer, 25},
    {"ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS", Kind::Integer, 1800000},
    {"ENTRY_DEFAULT_ENABLE_NOTICE", Kind::Switch, 1},
    {"ENTRY_DEFAULT_ENABLE_EVENT_READ", Kind::Switch, 0},
    {"ENTRY_DEFAULT_ENABLE_DELETE_MSG", Kind::Switch, 1},
    {"POPUP_EVENT_ERASE_INTERVAL_MS_MIN", Kind::Integer, 0},
    {"POPUP_EVENT_ERASE_INTERVAL_MS_MAX", Kind::Integer, 100000000},
    {"IS_DELETE_SEND_TIMEOUT_MS", Kind::Integer, 30000},
    {"IS_DELETE_RECV_TIMEOUT_MS", Kind::Integer, 30000},
};
// The key names are repeated as plain strings in the tables and getters below, so a renamed key
// has to be changed there too; the compiler checks the count alone.
static_assert(std::size(kKeys) == 46);

// The send and receive keys of each time-out record, in IS::Config's record order.
struct RecordKeys {
  // Derive() stores by this field, not by the row's position, so the field decides which record
  // gets the two values.
  IS::Config::Record record;
  const char* send;
  const char* receive;
};
constexpr RecordKeys kRecords[] = {
    {IS::Config::HTTP, "HTTP_SEND_TIMEOUT_MS", "HTTP_RECV_TIMEOUT_MS"},
    {IS::Config::GET_MACHINE_SETTINGS, "IS_GET_MACHINE_SETTINGS_SEND_TIMEOUT_MS",
     "IS_GET_MACHINE_SETTINGS_RECV_TIMEOUT_MS"},
    {IS::Config::GET_USER_INFO, "IS_GET_USER_INFO_SEND_TIMEOUT_MS", "IS_GET_USER_INFO_RECV_TIMEOUT_MS"},
    {IS::Config::GET_USER_LIST, "IS_GET_USER_LIST_SEND_TIMEOUT_MS", "IS_GET_USER_LIST_RECV_TIMEOUT_MS"},
    {IS::Config::DOWNLOAD_IMAGE, "IS_DOWNLOAD_IMAGE_SEND_TIMEOUT_MS", "IS_DOWNLOAD_IMAGE_RECV_TIMEOUT_MS"},
    {IS::Config::GET_IMAGE, "IS_GET_IMAGE_SEND_TIMEOUT_MS", "IS_GET_IMAGE_RECV_TIMEOUT_MS"},
    {IS::Config::PRINT, "IS_PRINT_SEND_TIMEOUT_MS", "IS_PRINT_RECV_TIMEOUT_MS"},
    {IS::Config::GET_THUMBNAIL, "IS_GET_THUMBNAIL_SEND_TIMEOUT_MS", "IS_GET_THUMBNAIL_RECV_TIMEOUT_MS"},
    {IS::Config::SUBSCRIBE, "IS_SUBSCRIBE_SEND_TIMEOUT_MS", "IS_SUBSCRIBE_RECV_TIMEOUT_MS"},
    {IS::Config::UNSUBSCRIBE, "IS_UNSUBSCRIBE_SEND_TIMEOUT_MS", "IS_UNSUBSCRIBE_RECV_TIMEOUT_MS"},
    {IS::Config::DELETE, "IS_DELETE_SEND_TIMEOUT_MS", "IS_DELETE_RECV_TIMEOUT_MS"},
};
// Holds the table to one row per record by number; a record entered twice would pass here and
// leave another one without its time-outs.
static_assert(std::size(kRecords) == IS::Config::kRecordCount);

// Keys whose value must lie within [low, high].
struct Limit {
  const char* name;
  std::int32_t low;
  std::int32_t high;
};
// As an upper bound this excludes nothing, since the values are 32-bit themselves; for such keys
// only the lower bound can fail.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// The send and receive time-outs are not listed here, because CheckLimits() takes them from
// kRecords.
constexpr Limit kLimits[] = {
    {"PORT", 1, 65535},
    {"ENTRY_MAX", 1, kMax},
    {"EVENT_LOG_MAX_LIMIT", 1, kMax},
    {"DETECTED_EVENT_QUEUE_SIZE", 1, kMax},
    {"REGULAR_CHECK_INTERVAL_MS_MIN", 0, kMax},
    {"REGULAR_CHECK_INTERVAL_MS_MAX", 0, kMax},
    {"REGULAR_SERIALIZE_INTERVAL_MS", 0, kMax},
    {"SUBSCRIBE_INTERVAL_MS", 0, kMax},
    {"RETRY_SUBSCRIBE_INTERVAL_MS", 0, kMax},
    {"MACHINE_MONITOR_INTERVAL_MS", 0, kMax},
    {"POPUP_EVENT_ERASE_INTERVAL_MS", 0, kMax},
    {"POPUP_EVENT_ERASE_INTERVAL_MS_MIN", 0, kMax},
    {"POPUP_EVENT_ERASE_INTERVAL_MS_MAX", 0, kMax},
    {"HTTP_CONNECT_TIMEOUT_MS", 0, kMax},
    {"HTTP_RETRY", 0, kMax},
    {"ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS", 0, kMax},
};

}  // namespace

// Inherits the store so that it can override setup() and use get() and set() directly. The fields
// below are derived values; they hold their initial state until Derive() has run.
struct Config::Pimpl : bramble::config {
  std::int32_t checkIntervalMin = 0;
  std::int32_t checkIntervalMax = 0;
  std::int32_t popupEraseMin = 0;
  std::int32_t popupEraseMax = 0;
  IS::Config isConfig;
  MonitoredEntry::EntryProperty defaultProperty;

  // Both readers expect a value of the right form. Load() sees to that by running RepairValues()
  // before anything calls them.
  std::int32_t Integer(const char* key) const { return get_as<std::int32_t>(key); }
  bool Switch(const char* key) const { return get_as<bool>(key); }

  // Attaches the key to the exception as KeyInfo, so the catcher can tell which setting was
  // refused.
  [[noreturn]] void Fail(const char* key) const { BOOST_THROW_EXCEPTION(InvalidSetting() << KeyInfo(key)); }

  // Sets each value that is not of its key's kind to the key's default; true when one was.
  bool RepairValues() {
    // Judges the form only, by parsing the stored text as the key's kind. A number outside its
    // range passes here and is refused later by CheckLimits(). For example, PORT with the text abc
    // becomes 61000, while PORT with 70000 stays as it is.
    bool repaired = false;
    for (const Key& key : kKeys) {
      std::int32_t number = 0;
      bool on = false;
      const bool valid = key.kind == Kind::Integer ? from_text(get(key.name), number) : from_text(get(key.name), on);
      if (valid) continue;
      set(key.name, key.kind == Kind::Integer ? to_text(key.defaultValue) : to_text(key.defaultValue != 0));
      repaired = true;
    }
    return repaired;
  }

  // Stops at the first value out of range and throws with its key; PORT at 65535 passes and at
  // 65536 fails. It changes nothing, so an unsuitable number is reported rather than replaced.
  void CheckLimits() const {
    for (const Limit& limit : kLimits) {
      const std::int32_t value = Integer(limit.name);
      if (value < limit.low || value > limit.high) Fail(limit.name);
    }
    for (const RecordKeys& record : kRecords) {
      if (Integer(record.send) < 0) Fail(record.send);
      if (Integer(record.receive) < 0) Fail(record.receive);
    }
  }

  // Needs values that have passed CheckLimits(), and can itself still throw where a maximum lies
  // below its minimum. That comparison takes two keys, which the table of single limits cannot
  // express.
  void Derive() {
    checkIntervalMin = Integer("REGULAR_CHECK_INTERVAL_MS_MIN");
    checkIntervalMax = Integer("REGULAR_CHECK_INTERVAL_MS_MAX");
    // Equal bounds are accepted: 60000 and 60000 pass, while a maximum of 59999 fails under the
    // name of the maximum.
    if (checkIntervalMax < checkIntervalMin) Fail("REGULAR_CHECK_INTERVAL_MS_MAX");
    popupEraseMin = Integer("POPUP_EVENT_ERASE_INTERVAL_MS_MIN");
    popupEraseMax = Integer("POPUP_EVENT_ERASE_INTERVAL_MS_MAX");
    if (popupEraseMax < popupEraseMin) Fail("POPUP_EVENT_ERASE_INTERVAL_MS_MAX");

    // The casts rely on CheckLimits() having refused negative numbers; -1 would turn into
    // 4294967295 here.
    const auto connect = static_cast<std::uint32_t>(Integer("HTTP_CONNECT_TIMEOUT_MS"));
    const auto retry = static_cast<std::uint32_t>(Integer("HTTP_RETRY"));
    // The connect time-out and the retry count are shared by all records; only the send and
    // receive times differ from one to the next.
    for (const RecordKeys& keys : kRecords) {
      isConfig[keys.record] = {connect, retry, static_cast<std::uint32_t>(Integer(keys.send)),
                               static_cast<std::uint32_t>(Integer(keys.receive))};
    }

    // Built in a local object and assigned at the end, so an exception on the way leaves the
    // earlier default property whole.
    MonitoredEntry::EntryProperty property;
    property.SetMonitoring(Switch("ENTRY_DEFAULT_ENABLE_MONITORING"));
    property.SetMFP(MonitoredEntry::MFP(std::nullopt, u"", Integer("ENTRY_DEFAULT_HTTP"),
                                        Integer("ENTRY_DEFAULT_HTTPS"), Switch("ENTRY_DEFAULT_SSL")));
    property.SetUser(MonitoredEntry::User());
    MonitoredEntry::Config settings;
    settings.DeleteMsg = Switch("ENTRY_DEFAULT_ENABLE_DELETE_MSG");
    settings.EventRead = Switch("ENTRY_DEFAULT_ENABLE_EVENT_READ");
    // The erase time has no ENTRY_DEFAULT key of its own; new entries start with the general popup
    // interval.
    settings.EraseTime = Integer("POPUP_EVENT_ERASE_INTERVAL_MS");
    settings.Notice = Switch("ENTRY_DEFAULT_ENABLE_NOTICE");
    settings.Interval = Integer("ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS");
    settings.LogMax = Integer("ENTRY_DEFAULT_LOG_MAX");
    property.SetConfig(settings);
    defaultProperty = property;
  }

 protected:
  // The store's hook for naming its file, its version and its keys. The file name is appended to
  // the folder text without a separator, so GetDataDir() has to end in one.
  void setup() override {
    set_path(std::filesystem::path(platform::WideToAnsi(GetDataDir() + u"config.dat")));
    set_version(1.0);
    for (const Key& key : kKeys) {
      // The two calls differ in the type of the default, which makes a switch a bool in the store
      // instead of the integer 0 or 1.
      if (key.kind == Kind::Integer)
        define(key.name, key.defaultValue);
      else
        define(key.name, key.defaultValue != 0);
    }
  }
};

// The language runs this construction once, even when several threads arrive here first together.
Config& Config::Instance() {
  static Config instance;
  return instance;
}

// Copies of a Config share the one private object, so a Load() through one copy is seen by the
// others.
Config::Config() : pimpl_(std::make_shared<Pimpl>()) {}

// Runs in a fixed order: read, repair the form, write back, check the ranges, derive. A defective
// file is not an error for the caller, but InvalidSetting and other exceptions of the store pass
// through. When the checks throw, Publish() should not follow, as the derived values were not
// completed.
void Config::Load() {
  bool malformed = false;
  try {
    pimpl_->load();
  } catch (const bramble::defective_config&) {
    malformed = true;
  }
  // A value of the wrong form is a malformed file too: it is replaced by its default.
  if (pimpl_->RepairValues()) malformed = true;
  // Saved before the limits are checked, so the repaired file is on disk even when CheckLimits()
  // then throws. A well-formed number out of range is still in that file and is refused again at
  // the next start.
  if (malformed) pimpl_->save(true);
  pimpl_->CheckLimits();
  pimpl_->Derive();
}

// Copies values one way into ConfigSnapshot; a later Load() has no effect there until this is
// called again. Without an earlier Load() the ranges would be published as 0.
void Config::Publish() const {
  namespace Snapshot = ConfigSnapshot;
  // Taken through the getters rather than from the store, so that the snapshot gets ENTRY_MAX and
  // EVENT_LOG_MAX_LIMIT with their ceilings applied.
  Snapshot::ENTRY_MAX = GetEntryMax();
  Snapshot::PORT = GetPort();
  Snapshot::SUBSCRIBE_INTERVAL_MS = GetSubscribeIntervalMS();
  Snapshot::RETRY_SUBSCRIBE_INTERVAL_MS = GetRetrySubscribeIntervalMS();
  Snapshot::MACHINE_MONITOR_INTERVAL_MS = GetMachineMonitorIntervalMS();
  Snapshot::EVENT_LOG_MAX_LIMIT = GetEventLogMaxLimit();
  Snapshot::REGULAR_CHECK_INTERVAL_MS_MIN = pimpl_->checkIntervalMin;
  Snapshot::REGULAR_CHECK_INTERVAL_MS_MAX = pimpl_->checkIntervalMax;
  Snapshot::POPUP_EVENT_ERASE_INTERVAL_MS_MIN = pimpl_->popupEraseMin;
  Snapshot::POPUP_EVENT_ERASE_INTERVAL_MS_MAX = pimpl_->popupEraseMax;
  Snapshot::DETECTED_EVENT_QUEUE_SIZE = GetDetectedEventQueueSize();
  Snapshot::POPUP_EVENT_ERASE_INTERVAL_MS = GetPopupEventEraseIntervalMS();
  Snapshot::SUBSCRIBE_WAIT_LIMIT_MS = GetSubscribeWaitLimit();

  const MonitoredEntry::Config& entry = pimpl_->defaultProperty.GetConfig();
  const MonitoredEntry::MFP& mfp = pimpl_->defaultProperty.GetMFP();
  Snapshot::ENTRY_DEFAULT_LOG_MAX = entry.LogMax;
  Snapshot::ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS = entry.Interval;
  Snapshot::ENTRY_DEFAULT_ENABLE_NOTICE = entry.Notice;
  Snapshot::ENTRY_DEFAULT_ENABLE_EVENT_READ = entry.EventRead;
  Snapshot::ENTRY_DEFAULT_ENABLE_DELETE_MSG = entry.DeleteMsg;
  Snapshot::ENTRY_DEFAULT_ENABLE_MONITORING = pimpl_->defaultProperty.GetMonitoring();
  // The dereference relies on both ports being set, which Derive() does by passing an integer for
  // each.
  Snapshot::ENTRY_DEFAULT_HTTP = *mfp.GetHTTP();
  Snapshot::ENTRY_DEFAULT_HTTPS = *mfp.GetHTTPS();
  Snapshot::ENTRY_DEFAULT_SSL = mfp.GetSSL();
  IS::SetConfig(pimpl_->isConfig);
}

std::int32_t Config::GetPort() const { return pimpl_->Integer("PORT"); }
// The ceiling is applied on reading; the stored number is not changed by it.
std::int32_t Config::GetEntryMax() const {
  return std::min(pimpl_->Integer("ENTRY_MAX"), ConfigSnapshot::kEntryMaxCeiling);
}
std::int32_t Config::GetEventLogMaxLimit() const {
  return std::min(pimpl_->Integer("EVENT_LOG_MAX_LIMIT"), ConfigSnapshot::kEventLogMaxLimitCeiling);
}
std::int32_t Config::GetDetectedEventQueueSize() const { return pimpl_->Integer("DETECTED_EVENT_QUEUE_SIZE"); }
std::int32_t Config::GetRegularSerializeIntervalMS() const { return pimpl_->Integer("REGULAR_SERIALIZE_INTERVAL_MS"); }
std::int32_t Config::GetSubscribeIntervalMS() const { return pimpl_->Integer("SUBSCRIBE_INTERVAL_MS"); }
std::int32_t Config::GetRetrySubscribeIntervalMS() const { return pimpl_->Integer("RETRY_SUBSCRIBE_INTERVAL_MS"); }
std::int32_t Config::GetMachineMonitorIntervalMS() const { return pimpl_->Integer("MACHINE_MONITOR_INTERVAL_MS"); }
std::int32_t Config::GetPopupEventEraseIntervalMS() const { return pimpl_->Integer("POPUP_EVENT_ERASE_INTERVAL_MS"); }
bool Config::GetEntryDefaultEnableEventRead() const { return pimpl_->Switch("ENTRY_DEFAULT_ENABLE_EVENT_READ"); }
bool Config::GetEntryDefaultEnableDeleteMsg() const { return pimpl_->Switch("ENTRY_DEFAULT_ENABLE_DELETE_MSG"); }

// With the defaults this is 2 x 1 x (30000 + 30000 + 30000) = 180000 ms. A retry count of 0 gives
// 0. It reads the derived record, so it follows Derive() and not the store.
std::int32_t Config::GetSubscribeWaitLimit() const {
  const HTTP::Timeout& subscribe = pimpl_->isConfig[IS::Config::SUBSCRIBE];
  // Each part is at most 2^31 - 1, so the sum fits 64 bits; the product is checked before it is made.
  const std::int64_t perTry = std::int64_t{subscribe.connect} + subscribe.send + subscribe.receive;
  const std::int64_t tries = 2 * std::int64_t{subscribe.retry};
  // Dividing first avoids a product too large to hold. With 90000 ms per try, 11930 retries give
  // 23860 tries and 2147400000, which fits; 11931 retries give 23862 tries, and 90000 is above the
  // quotient 89995, so the largest value is returned.
  if (tries != 0 && perTry > kMax / tries) return kMax;
  return static_cast<std::int32_t>(tries * perTry);
}

const MonitoredEntry::EntryProperty& Config::GetDefaultEntryProperty() const { return pimpl_->defaultProperty; }
const IS::Config& Config::GetISConfig() const { return pimpl_->isConfig; }

}  // namespace Watchpost
