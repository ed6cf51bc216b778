#pragma once

// Process-wide copies of the monitor's settings, written once by whoever hosts the core (the
// shell, the install mode, a test) before any entry is validated, any monitor runs or any device
// is asked, and read-only from then on. The values here are the settings' defaults.
#include <cstdint>
#include <string>

namespace Watchpost::ConfigSnapshot {

// The largest ENTRY_MAX and EVENT_LOG_MAX_LIMIT the settings give (a larger value is taken as
// these): at them, entries whose every text is as long as it can be and made of characters the
// data file escapes still make a data.dat its reader takes.
inline constexpr std::int32_t kEntryMaxCeiling = 6;
inline constexpr std::int32_t kEventLogMaxLimitCeiling = 100;

inline std::int32_t ENTRY_MAX = 3;
inline std::int32_t PORT = 61000;
inline std::int32_t SUBSCRIBE_INTERVAL_MS = 1800000;
inline std::int32_t RETRY_SUBSCRIBE_INTERVAL_MS = 300000;
inline std::int32_t MACHINE_MONITOR_INTERVAL_MS = 600000;
inline std::int32_t EVENT_LOG_MAX_LIMIT = 50;
inline std::int32_t REGULAR_CHECK_INTERVAL_MS_MIN = 60000;
inline std::int32_t REGULAR_CHECK_INTERVAL_MS_MAX = 3600000;
inline std::int32_t POPUP_EVENT_ERASE_INTERVAL_MS_MIN = 0;
inline std::int32_t POPUP_EVENT_ERASE_INTERVAL_MS_MAX = 100000000;
inline std::int32_t DETECTED_EVENT_QUEUE_SIZE = 50;
inline std::int32_t POPUP_EVENT_ERASE_INTERVAL_MS = 10000;
// The longest wait of WaitForEntryState: 2 x retries x (connect + send + receive) of the
// subscription's time-outs.
inline std::int32_t SUBSCRIBE_WAIT_LIMIT_MS = 180000;

// What a new entry starts with, and what entries stored without the later settings take.
inline std::int32_t ENTRY_DEFAULT_LOG_MAX = 25;
inline std::int32_t ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS = 1800000;
inline bool ENTRY_DEFAULT_ENABLE_NOTICE = true;
inline bool ENTRY_DEFAULT_ENABLE_EVENT_READ = false;
inline bool ENTRY_DEFAULT_ENABLE_DELETE_MSG = true;
inline bool ENTRY_DEFAULT_ENABLE_MONITORING = true;
inline std::int32_t ENTRY_DEFAULT_HTTP = 80;
inline std::int32_t ENTRY_DEFAULT_HTTPS = 443;
inline bool ENTRY_DEFAULT_SSL = false;

inline constexpr const char* kDefaultStoredPasswordKey = "QUORVANTEL";

// The key of the stored passwords: exactly 10 ASCII characters. Passwords stored under one key
// decrypt only under the same one, so it changes only with a fresh data.dat.
const std::string& StoredPasswordKey();
// Installs the key; throws bramble::defective_config for anything but 10 ASCII characters (the
// host refuses to start), leaving the key as it was.
void SetStoredPasswordKey(const std::string& key);

}  // namespace Watchpost::ConfigSnapshot

namespace Watchpost {

// The per-user data folder: the local application-data folder, then "KVO" and "Watchpost", with a
// trailing separator. It holds config.dat and data.dat. Not created here; Watchpost::SystemError
// when the system folder cannot be had.
std::u16string GetDataDir();
// The per-user work folder under the temporary folder: "KVO" and "Watchpost", with a trailing
// separator; downloaded documents go there. Not created here; the same failures.
std::u16string GetWorkTempDir();

}  // namespace Watchpost
