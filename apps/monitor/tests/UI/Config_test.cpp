/*
 * Exercises the life of config.dat: writing defaults when it is missing, reading it back,
 * repairing a malformed one, refusing values out of range and publishing the result. Most tests
 * derive a file from kDefaultFile by replacing a line, write it, call Load and then compare both
 * the getters and the bytes left on disk. Publish comes after Load and copies the settings into
 * process-wide variables, which the tests that change them set back at the end. Expected numbers
 * are spelled out by hand, so a changed default has to be changed here as well.
 */
#include "UI/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "System/ConfigSnapshot.h"
#include "platform/text.h"

namespace {

using Watchpost::Config;

std::filesystem::path DataDir() { return platform::WideToUtf8(Watchpost::GetDataDir()); }
std::filesystem::path ConfigPath() { return DataDir() / "config.dat"; }

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The folder may not exist before the first Load, so it is created here. The temporary stream
// closes at the end of its statement, which puts the bytes on disk before the caller goes on to
// Load.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The file a fresh start writes, from the key table by hand: one "key = value" line per key and
// the version, in the settings library's key order.
const char kDefaultFile[] =
    "DETECTED_EVENT_QUEUE_SIZE = 50\n"
    "ENTRY_DEFAULT_ENABLE_DELETE_MSG = 1\n"
    "ENTRY_DEFAULT_ENABLE_EVENT_READ = 0\n"
    "ENTRY_DEFAULT_ENABLE_MONITORING = 1\n"
    "ENTRY_DEFAULT_ENABLE_NOTICE = 1\n"
    "ENTRY_DEFAULT_HTTP = 80\n"
    "ENTRY_DEFAULT_HTTPS = 443\n"
    "ENTRY_DEFAULT_LOG_MAX = 25\n"
    "ENTRY_DEFAULT_REGULAR_CHECK_INTERVAL_MS = 1800000\n"
    "ENTRY_DEFAULT_SSL = 0\n"
    "ENTRY_MAX = 3\n"
    "EVENT_LOG_MAX_LIMIT = 50\n"
    "HTTP_CONNECT_TIMEOUT_MS = 30000\n"
    "HTTP_RECV_TIMEOUT_MS = 30000\n"
    "HTTP_RETRY = 1\n"
    "HTTP_SEND_TIMEOUT_MS = 30000\n"
    "IS_DELETE_RECV_TIMEOUT_MS = 30000\n"
    "IS_DELETE_SEND_TIMEOUT_MS = 30000\n"
    "IS_DOWNLOAD_IMAGE_RECV_TIMEOUT_MS = 30000\n"
    "IS_DOWNLOAD_IMAGE_SEND_TIMEOUT_MS = 30000\n"
    "IS_GET_IMAGE_RECV_TIMEOUT_MS = 30000\n"
    "IS_GET_IMAGE_SEND_TIMEOUT_MS = 30000\n"
    "IS_GET_MACHINE_SETTINGS_RECV_TIMEOUT_MS = 30000\n"
    "IS_GET_MACHINE_SETTINGS_SEND_TIMEOUT_MS = 30000\n"
    "IS_GET_THUMBNAIL_RECV_TIMEOUT_MS = 30000\n"
    "IS_GET_THUMBNAIL_SEND_TIMEOUT_MS = 30000\n"
    "IS_GET_USER_INFO_RECV_TIMEOUT_MS = 30000\n"
    "IS_GET_USER_INFO_SEND_TIMEOUT_MS = 30000\n"
    "IS_GET_USER_LIST_RECV_TIMEOUT_MS = 30000\n"
    "IS_GET_USER_LIST_SEND_TIMEOUT_MS = 30000\n"
    "IS_PRINT_RECV_TIMEOUT_MS = 30000\n"
    "IS_PRINT_SEND_TIMEOUT_MS = 30000\n"
    "IS_SUBSCRIBE_RECV_TIMEOUT_MS = 30000\n"
    "IS_SUBSCRIBE_SEND_TIMEOUT_MS = 30000\n"
    "IS_UNSUBSCRIBE_RECV_TIMEOUT_MS = 30000\n"
    "IS_UNSUBSCRIBE_SEND_TIMEOUT_MS = 30000\n"
    "MACHINE_MONITOR_INTERVAL_MS = 600000\n"
    "POPUP_EVENT_ERASE_INTERVAL_MS = 10000\n"
    "POPUP_EVENT_ERASE_INTERVAL_MS_MAX = 100000000\n"
    "POPUP_EVENT_ERASE_INTERVAL_MS_MIN = 0\n"
    "PORT = 61000\n"
    "REGULAR_CHECK_INTERVAL_MS_MAX = 3600000\n"
    "REGULAR_CHECK_INTERVAL_MS_MIN = 60000\n"
    "REGULAR_SERIALIZE_INTERVAL_MS = 300000\n"
    "RETRY_SUBSCRIBE_INTERVAL_MS = 300000\n"
    "SUBSCRIBE_INTERVAL_MS = 1800000\n"
    "VERSION = 1.00\n";

// `file` with the line of `key` replaced by `line` (removed for an empty one).
std::string WithLine(std::string file, const std::string& key, const std::string& line) {
  const std::size_t start = file.find(key + " = ");
  // One past the newline, so the terminator goes along with the text and removing a line leaves no
  // blank one behind. The key has to be present in file: otherwise start is npos and replace
  // throws std::out_of_range.
  const std::size_t end = file.find('\n', start) + 1;
  file.replace(start, end - start, line.empty() ? "" : line + "\n");
  return file;
}

// WithValue(file, "PORT", "62000") puts "PORT = 62000" in place of the old setting. It returns a
// new string, so calls can be chained to change several keys.
std::string WithValue(const std::string& file, const std::string& key, const std::string& value) {
  return WithLine(file, key, key + " = " + value);
}

// Starts from the default file on each call, so changes made for one case never carry over into
// the next.
std::string DefaultFileWith(const std::string& key, const std::string& line) {
  return WithLine(kDefaultFile, key, line);
}

// Relies on there being no config.dat at the start. A missing file is an ordinary first start:
// Load writes the defaults and makes no backup, since there is nothing to keep.
TEST(Config, NoFileWritesTheDefaultsAndEveryGetterGivesItsDefault) {
  Config config;
  config.Load();
  EXPECT_EQ(ReadFile(ConfigPath()), kDefaultFile);
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "config.bak"));

  EXPECT_EQ(config.GetPort(), 61000);
  EXPECT_EQ(config.GetEntryMax(), 3);
  EXPECT_EQ(config.GetEventLogMaxLimit(), 50);
  EXPECT_EQ(config.GetDetectedEventQueueSize(), 50);
  EXPECT_EQ(config.GetRegularSerializeIntervalMS(), 300000);
  EXPECT_EQ(config.GetSubscribeIntervalMS(), 1800000);
  EXPECT_EQ(config.GetRetrySubscribeIntervalMS(), 300000);
  EXPECT_EQ(config.GetMachineMonitorIntervalMS(), 600000);
  EXPECT_EQ(config.GetPopupEventEraseIntervalMS(), 10000);
  EXPECT_FALSE(config.GetEntryDefaultEnableEventRead());
  EXPECT_TRUE(config.GetEntryDefaultEnableDeleteMsg());
  // Derived, not stored in the file: 2 * retry * (connect + send + receive) = 2 * 1 * 90000 =
  // 180000.
  EXPECT_EQ(config.GetSubscribeWaitLimit(), 180000);

  // The 1 is the retry count; the other three are the connect, send and receive timeouts in
  // milliseconds.
  const Watchpost::HTTP::Timeout expected{30000, 1, 30000, 30000};
  for (std::size_t record = 0; record < Watchpost::IS::Config::kRecordCount; ++record)
    EXPECT_EQ(config.GetISConfig()[static_cast<Watchpost::IS::Config::Record>(record)], expected) << record;

  const auto& property = config.GetDefaultEntryProperty();
  EXPECT_TRUE(property.GetMonitoring());
  // The name is absent, which is different from the host below, present but empty.
  EXPECT_FALSE(property.GetMFP().GetName());
  EXPECT_EQ(property.GetMFP().GetHost(), u"");
  EXPECT_EQ(property.GetMFP().GetHTTP(), 80);
  EXPECT_EQ(property.GetMFP().GetHTTPS(), 443);
  EXPECT_FALSE(property.GetMFP().GetSSL());
  // In order: events kept, check interval, notice, popup erase time, event read, delete message.
  // The erase time 10000 comes from POPUP_EVENT_ERASE_INTERVAL_MS, as the ENTRY_DEFAULT keys have
  // none for it.
  const Watchpost::MonitoredEntry::Config expectedSettings{25, 1800000, true, 10000, false, true};
  EXPECT_EQ(property.GetConfig(), expectedSettings);
}

// The position of a prefix in the array is cast to the record enumeration, so the array must keep
// that enumeration's order. A new record needs a prefix here and a higher bound in both loops.
TEST(Config, RecordsTakeTheirOwnSendAndReceiveKeysInOrder) {
  // Each record's keys get a value of their own, so a record reading another's key shows.
  const char* const prefixes[] = {"HTTP",
                                  "IS_GET_MACHINE_SETTINGS",
                                  "IS_GET_USER_INFO",
                                  "IS_GET_USER_LIST",
                                  "IS_DOWNLOAD_IMAGE",
                                  "IS_GET_IMAGE",
                                  "IS_PRINT",
                                  "IS_GET_THUMBNAIL",
                                  "IS_SUBSCRIBE",
                                  "IS_UNSUBSCRIBE",
                                  "IS_DELETE"};
  std::string file = kDefaultFile;
  for (int i = 0; i < 11; ++i) {
    const std::string prefix = prefixes[i];
    for (const char* direction : {"_SEND", "_RECV"}) {
      // The value encodes both record and direction. For IS_SUBSCRIBE, at index 8, the send
      // timeout becomes 9001 and the receive timeout 9002; direction[1] is the letter after the
      // underscore and tells the two apart.
      file = WithValue(file, prefix + direction + "_TIMEOUT_MS",
                       std::to_string(1000 * (i + 1) + (direction[1] == 'S' ? 1 : 2)));
    }
  }
  WriteFile(ConfigPath(), file);
  Config config;
  config.Load();
  for (int i = 0; i < 11; ++i) {
    const auto& record = config.GetISConfig()[static_cast<Watchpost::IS::Config::Record>(i)];
    EXPECT_EQ(record.send, 1000u * (i + 1) + 1) << prefixes[i];
    EXPECT_EQ(record.receive, 1000u * (i + 1) + 2) << prefixes[i];
    // Connect timeout and retry count have no key per record; all records take them from
    // HTTP_CONNECT_TIMEOUT_MS and HTTP_RETRY.
    EXPECT_EQ(record.connect, 30000u);
    EXPECT_EQ(record.retry, 1u);
  }
  EXPECT_EQ(ReadFile(ConfigPath()), file) << "a sound file is never rewritten";
}

// The limit is 2 * retry * (connect + send + receive), capped at the largest 32-bit signed value.
// The first case gives 2 * 3 * 50000 = 300000, and no retries give 0. In the last case 2 *
// 2147483647 * 1 is already too large, so the cap applies although the timeouts are tiny.
TEST(Config, SubscribeWaitLimitComesFromTheSubscriptionRecordWithoutWrapping) {
  struct Case {
    const char* retry;
    const char* connect;
    const char* send;
    const char* receive;
    std::int32_t limit;
  };
  const Case cases[] = {
      {"3", "10000", "20000", "20000", 300000},
      {"0", "30000", "30000", "30000", 0},
      {"1", "2147483647", "2147483647", "2147483647", 2147483647},  // would wrap in 32 bits
      {"2147483647", "1", "0", "0", 2147483647},
  };
  for (const Case& c : cases) {
    std::string file = kDefaultFile;
    for (const auto& [key, value] :
         {std::pair{"HTTP_RETRY", c.retry}, std::pair{"HTTP_CONNECT_TIMEOUT_MS", c.connect},
          std::pair{"IS_SUBSCRIBE_SEND_TIMEOUT_MS", c.send}, std::pair{"IS_SUBSCRIBE_RECV_TIMEOUT_MS", c.receive}})
      file = WithValue(file, key, value);
    WriteFile(ConfigPath(), file);
    Config config;
    config.Load();
    EXPECT_EQ(config.GetSubscribeWaitLimit(), c.limit) << c.retry << " " << c.connect << " " << c.send;
  }
}

// Covers values that cannot be read as their type, and a missing key. Load repairs these: the old
// bytes go to config.bak, the affected key gets its default and the remaining values are kept.
// 4294967299 is 2^32 + 3, which cut to 32 bits would pass for the default 3, so the backup and the
// rewritten file are what show that it was rejected.
TEST(Config, MalformedFileIsRewrittenAndKeptAsBackup) {
  struct Case {
    const char* what;
    std::string key;
    std::string line;
  };
  const Case cases[] = {
      {"a key missing", "ENTRY_MAX", ""},
      {"an integer that is no number", "ENTRY_MAX", "ENTRY_MAX = three"},
      {"an integer beyond 32 bits", "ENTRY_MAX", "ENTRY_MAX = 4294967299"},
      {"a switch that is neither 0 nor 1", "ENTRY_DEFAULT_SSL", "ENTRY_DEFAULT_SSL = yes"},
  };
  for (const Case& c : cases) {
    // A backup left by the previous case could otherwise hide that this one made none.
    std::filesystem::remove(DataDir() / "config.bak");
    // A second key changed from its default shows that what was read is kept.
    const std::string malformed = DefaultFileWith("PORT", "PORT = 62000");
    // Despite its name, malformed is the text expected after the repair: port 62000 and all else
    // at default. Only bad contains the broken line.
    const std::string bad = WithLine(malformed, c.key, c.line);
    WriteFile(ConfigPath(), bad);
    Config config;
    config.Load();
    EXPECT_EQ(ReadFile(DataDir() / "config.bak"), bad) << c.what;
    EXPECT_EQ(ReadFile(ConfigPath()), malformed) << c.what;
    EXPECT_EQ(config.GetPort(), 62000) << c.what;
    EXPECT_EQ(config.GetEntryMax(), 3) << c.what;
  }
}

// Unlike unreadable values, a number that parses but breaks a limit is not repaired: Load throws
// InvalidSetting, and the file stays for the user to correct.
TEST(Config, LimitsOutOfRangeFailTheLoadAndLeaveTheFile) {
  struct Case {
    std::string key;
    std::string value;
    bool loads;
  };
  // Boundary values come in pairs where both sides matter: a minimum check interval equal to the
  // maximum 3600000 loads, one more does not, and 65535 is the last port accepted. With the erase
  // maximum at 0 the erase time is still 10000 and the file loads, so Load does not hold that time
  // against its maximum.
  const Case cases[] = {
      {"REGULAR_CHECK_INTERVAL_MS_MIN", "3600001", false},  // one above the default maximum
      {"REGULAR_CHECK_INTERVAL_MS_MIN", "3600000", true},
      {"POPUP_EVENT_ERASE_INTERVAL_MS_MAX", "0", true},  // 0 to 0: an empty range is only an inverted one
      {"POPUP_EVENT_ERASE_INTERVAL_MS_MIN", "100000001", false},
      {"ENTRY_MAX", "0", false},
      {"ENTRY_MAX", "5", true},
      {"EVENT_LOG_MAX_LIMIT", "0", false},
      {"DETECTED_EVENT_QUEUE_SIZE", "0", false},
      {"DETECTED_EVENT_QUEUE_SIZE", "1", true},
      {"PORT", "0", false},
      {"PORT", "65536", false},
      {"PORT", "65535", true},
      {"SUBSCRIBE_INTERVAL_MS", "-1", false},
      {"MACHINE_MONITOR_INTERVAL_MS", "-1", false},
      {"HTTP_CONNECT_TIMEOUT_MS", "-1", false},
      {"HTTP_RETRY", "-1", false},
      {"IS_DELETE_RECV_TIMEOUT_MS", "-1", false},
      {"POPUP_EVENT_ERASE_INTERVAL_MS", "-1", false},
      {"POPUP_EVENT_ERASE_INTERVAL_MS", "0", true},
  };
  for (const Case& c : cases) {
    const std::string file = DefaultFileWith(c.key, c.key + " = " + c.value);
    WriteFile(ConfigPath(), file);
    Config config;
    if (c.loads)
      EXPECT_NO_THROW(config.Load()) << c.key << " " << c.value;
    else
      EXPECT_THROW(config.Load(), Config::InvalidSetting) << c.key << " " << c.value;
    // Checked for both outcomes: neither a refused file nor an accepted one is written to.
    EXPECT_EQ(ReadFile(ConfigPath()), file) << c.key;
  }
}

// Above their ceilings the two limits that decide how much the entries hold are taken as the
// ceilings, the file as it is; at or below them as written.
TEST(Config, EntryAndLogLimitsAreTakenAtMostAsTheirCeilings) {
  namespace Snapshot = Watchpost::ConfigSnapshot;
  struct Case {
    std::string key;
    std::string value;
    // Both limits are listed in every case, so the one not being changed is shown to stay at its
    // default, 3 or 50.
    std::int32_t entryMax, logLimit;
  };
  const Case cases[] = {
      {"ENTRY_MAX", std::to_string(Snapshot::kEntryMaxCeiling), Snapshot::kEntryMaxCeiling, 50},
      {"ENTRY_MAX", "60", Snapshot::kEntryMaxCeiling, 50},
      {"ENTRY_MAX", "2147483647", Snapshot::kEntryMaxCeiling, 50},
      {"EVENT_LOG_MAX_LIMIT", std::to_string(Snapshot::kEventLogMaxLimitCeiling), 3,
       Snapshot::kEventLogMaxLimitCeiling},
      {"EVENT_LOG_MAX_LIMIT", "100000", 3, Snapshot::kEventLogMaxLimitCeiling},
  };
  for (const Case& c : cases) {
    const std::string file = DefaultFileWith(c.key, c.key + " = " + c.value);
    WriteFile(ConfigPath(), file);
    Config config;
    config.Load();
    // The getters already give the capped value after Load; the snapshot variables change only
    // through Publish.
    config.Publish();
    EXPECT_EQ(config.GetEntryMax(), c.entryMax) << c.key << " " << c.value;
    EXPECT_EQ(config.GetEventLogMaxLimit(), c.logLimit) << c.key << " " << c.value;
    EXPECT_EQ(Snapshot::ENTRY_MAX, c.entryMax) << c.key << " " << c.value;
    EXPECT_EQ(Snapshot::EVENT_LOG_MAX_LIMIT, c.logLimit) << c.key << " " << c.value;
    EXPECT_EQ(ReadFile(ConfigPath()), file) << c.key;
  }
  // The snapshot variables outlive the Config that published them, so they go back to the defaults
  // for whatever runs next in this process.
  Snapshot::ENTRY_MAX = 3;
  Snapshot::EVENT_LOG_MAX_LIMIT = 50;
}

// A missing version and a higher one fail alike, and neither is treated as a malformed file to be
// repaired.
TEST(Config, UnreadableOrUnversionedFileFailsTheLoad) {
  WriteFile(ConfigPath(), DefaultFileWith("VERSION", ""));
  EXPECT_THROW(Config().Load(), bramble::nonsupport_version);
  WriteFile(ConfigPath(), DefaultFileWith("VERSION", "VERSION = 2.00"));
  EXPECT_THROW(Config().Load(), bramble::nonsupport_version);
  std::filesystem::remove(ConfigPath());
  // A directory under the file's name exists but cannot be opened as a file. Load must report that
  // and not take it for a first start. The regular file has to be removed first, or the directory
  // could not be created.
  std::filesystem::create_directory(ConfigPath());
  EXPECT_THROW(Config().Load(), bramble::open_file_failure);
}

// Publish has two destinations, the snapshot variables and the configuration returned by
// IS::GetConfig(). ENTRY_MAX is moved off its default so that at least one value can only have
// come from the file.
TEST(Config, PublishWritesTheSnapshotAndTheInformationServerConfig) {
  std::string file = DefaultFileWith("ENTRY_MAX", "ENTRY_MAX = 5");
  WriteFile(ConfigPath(), file);
  Config config;
  config.Load();
  config.Publish();
  namespace Snapshot = Watchpost::ConfigSnapshot;
  EXPECT_EQ(Snapshot::ENTRY_MAX, 5);
  EXPECT_EQ(Snapshot::PORT, 61000);
  EXPECT_EQ(Snapshot::SUBSCRIBE_WAIT_LIMIT_MS, 180000);
  EXPECT_EQ(Snapshot::REGULAR_CHECK_INTERVAL_MS_MIN, 60000);
  EXPECT_EQ(Snapshot::POPUP_EVENT_ERASE_INTERVAL_MS_MAX, 100000000);
  EXPECT_EQ(Watchpost::IS::GetConfig()[Watchpost::IS::Config::SUBSCRIBE],
            (Watchpost::HTTP::Timeout{30000, 1, 30000, 30000}));
  // Only ENTRY_MAX was published with a value other than the default, so it alone is set back.
  Snapshot::ENTRY_MAX = 3;
}

TEST(Config, WorkTempDirIsUnderTheTemporaryFolder) {
  // The trailing separator is part of the contract: a file name can be appended directly.
  const std::u16string dir = Watchpost::GetWorkTempDir();
  EXPECT_TRUE(dir.ends_with(u"/KVO/Watchpost/"));
  EXPECT_TRUE(Watchpost::GetDataDir().ends_with(u"/KVO/Watchpost/"));
}

}  // namespace
