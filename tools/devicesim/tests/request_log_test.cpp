/*
 * Checks that the request log stays within its two limits, a number of entries and a total of body
 * bytes, by dropping the oldest entries first, and that several threads can add to it at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "devicesim/request_log.h"

namespace devicesim {
namespace {

LoggedRequest Entry(const std::string& path, std::size_t bodySize = 0) {
  LoggedRequest entry;
  entry.method = "POST";
  entry.path = path;
  entry.body.assign(bodySize, 'x');
  return entry;
}

TEST(DevicesimRequestLogTest, DropsTheOldestBeyondTheEntryLimit) {
  RequestLog log({3, 1 << 20});
  for (int i = 0; i < 5; ++i) log.Add(Entry("/" + std::to_string(i)));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.front().path, "/2");
  EXPECT_EQ(entries.back().path, "/4");
}

TEST(DevicesimRequestLogTest, KeepsTheBodiesWithinTheByteLimit) {
  // After /a and /b the log holds 900 bytes; /c would make 1200, so /a goes and 600 remain.
  RequestLog log({100, 1000});
  log.Add(Entry("/a", 600));
  log.Add(Entry("/b", 300));
  log.Add(Entry("/c", 300));  // /a makes room
  auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "/b");

  log.Add(Entry("/huge", 5000));  // alone too large: kept cut to the limit
  entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].body.size(), 1000u);
  EXPECT_TRUE(entries[0].bodyTruncated);
  log.Clear();
  EXPECT_EQ(log.Size(), 0u);
}

TEST(DevicesimRequestLogTest, TakesEntriesFromManyThreads) {
  // Both limits lie far above the 1600 entries of 10 bytes, so a smaller count could only mean a
  // lost entry. Four of the eight threads have an odd t, hence 800 entries for /odd.
  RequestLog log({10000, 1 << 20});
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.Add(Entry(t % 2 ? "/odd" : "/even", 10));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(log.Size(), 1600u);
  EXPECT_EQ(log.ForPath("/odd").size(), 800u);
}

}  // namespace
}  // namespace devicesim
