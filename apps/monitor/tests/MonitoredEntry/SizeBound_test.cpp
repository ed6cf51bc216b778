// data.dat stays within what its reader takes. Entries at every limit the settings allow, each
// text as long as it can be and made of the character the file writes longest (a quote, six
// bytes), fit whole; a table beyond those limits (the entries of an older file with a larger
// ENTRY_MAX) is written without the older items of its latest feeds first, then without its
// oldest events, and loads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <string>
#include <utility>

#include "MonitoredEntry/Serializer.h"
#include "RSS/RSSFeed.h"
#include "TestEntries.h"
#include "platform/text.h"

namespace Watchpost {
namespace {

using namespace MonitoredEntry;
namespace Snapshot = ConfigSnapshot;

constexpr std::size_t kText = RSS::kKeptTextBytes;

// `size` quotes, the last ones replaced by `tag` so that texts differ.
std::string Quotes(std::size_t size, const std::string& tag) { return std::string(size - tag.size(), '"') + tag; }
std::u16string WideQuotes(std::size_t size, const std::string& tag) { return platform::Utf8ToWide(Quotes(size, tag)); }

// A time of minute `minute` after day `day` of June 2008, led by spaces to `size` bytes.
std::string Time(std::size_t size, int day, int minute) {
  char text[64];
  std::snprintf(text, sizeof text, "Tue, %02d Jun 2008 %02d:%02d:00 GMT", day, minute / 60, minute % 60);
  return std::string(size - std::string(text).size(), ' ') + text;
}

// `entries` entries of `events` events each (entry e's events in days e + 1 onwards) and a latest
// feed of `items` items, every text as long as the file keeps it.
std::shared_ptr<EntryManager> TableAtTheLimits(int entries, int events, std::size_t items) {
  auto manager = std::make_shared<EntryManager>();
  Transaction t(*manager);
  for (int e = 0; e < entries; ++e) {
    const std::string tag = std::to_string(e);
    EntryProperty property = testing::MakeProperty(platform::Utf8ToWide(std::string(250, 'h') + tag));
    property.SetMFP(MFP(WideQuotes(kText, tag), property.GetMFP().GetHost(), 65535, 65535, false));
    property.SetUser(User(WideQuotes(kText, tag), WideQuotes(kText, tag), Password(std::u16string(28, u'p'))));
    Config config = property.GetConfig();
    config.LogMax = events;
    property.SetConfig(config);
    EntryPtr entry = manager->GetEntryDB().GetEntryCopy(t.Append(property));
    auto log = entry->GetEventLog();
    for (int v = 0; v < events; ++v) {
      const std::string id = tag + "-" + std::to_string(v);
      log->Append(EventProperty(WideQuotes(kText, id), WideQuotes(kText, id), WideQuotes(kText, id),
                                WideQuotes(kText, id), RSS::EventTime(Time(kText, e + 1, v))));
    }
    entry->SetEventLog(log);
    RSS::ItemList feedItems;
    for (std::size_t i = 0; i < items; ++i) {
      const std::string id = tag + "-" + std::to_string(i);
      feedItems.emplace_back(Quotes(kText, id), Quotes(kText, id), Quotes(kText, id), Quotes(kText, id),
                             Time(kText, 1, static_cast<int>(i)));
    }
    entry->SetLatestRSSFeed(
        RSS::RSSFeed(Quotes(kText, tag), Quotes(kText, tag), Time(kText, 1, 0), std::move(feedItems)));
    t.SetEntry(entry);
  }
  t.Commit();
  return manager;
}

class SizeBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entryMax_ = std::exchange(Snapshot::ENTRY_MAX, 1000);
    logLimit_ = std::exchange(Snapshot::EVENT_LOG_MAX_LIMIT, Snapshot::kEventLogMaxLimitCeiling);
  }
  void TearDown() override {
    Snapshot::ENTRY_MAX = entryMax_;
    Snapshot::EVENT_LOG_MAX_LIMIT = logLimit_;
  }

 private:
  std::int32_t entryMax_ = 0;
  std::int32_t logLimit_ = 0;
};

TEST_F(SizeBoundTest, EntriesAtEveryLimitWithEscapedTextsFitWhole) {
  Serializer::Holder holder = Serializer::CreateEmpty();
  *holder = TableAtTheLimits(Snapshot::kEntryMaxCeiling, Snapshot::kEventLogMaxLimitCeiling, RSS::kKeptItems);
  Serializer::Save(holder);
  const std::uintmax_t size =
      std::filesystem::file_size(std::filesystem::path(platform::WideToUtf8(Serializer::GetDataFilePath())));
  EXPECT_LE(size, Serializer::kMaxFileBytes);
  EXPECT_GT(size, Serializer::kMaxFileBytes * 7 / 8) << "the texts were written escaped";

  Serializer::Holder loaded = Serializer::CreateEmpty();
  Serializer::Load(loaded);
  const EntryDB& table = (*loaded)->GetEntryDB();
  ASSERT_EQ(table.GetEntryList().size(), static_cast<std::size_t>(Snapshot::kEntryMaxCeiling));
  for (const EntryPtr& entry : table.GetEntryList()) {
    EXPECT_TRUE(entry->IsMonitoring()) << "loaded valid";
    EXPECT_EQ(entry->GetEventLogRef().GetEventList().size(),
              static_cast<std::size_t>(Snapshot::kEventLogMaxLimitCeiling));
    EXPECT_EQ(entry->GetLatestRSSFeed()->GetItemList().size(), RSS::kKeptItems);
  }
}

// A table beyond what a bound takes (as an older file's entries may be beyond data.dat's): the older
// feed items go first, then the oldest events of all logs, whichever entry they are in, each log
// from its oldest; what is kept loads. The table itself keeps everything.
TEST_F(SizeBoundTest, BeyondTheBoundOlderFeedItemsThenTheOldestEventsAreLeftOut) {
  constexpr std::size_t kEntries = 3;
  const auto manager = TableAtTheLimits(kEntries, 4, 5);
  const std::string whole = Serializer::ToBytes(*manager, std::string::npos);

  // The text bytes of an item or an event: four texts of quotes and a time of spaces. The events of
  // entry e fall on day e + 1, so entry 0's are the oldest.
  const std::size_t text = 4 * 6 * kText + kText;
  const struct {
    const char* what;
    std::size_t excess;               // in texts
    std::vector<std::size_t> items;   // in each latest feed
    std::vector<std::size_t> events;  // in each log
  } cases[] = {
      {"the first feed's older items", 2 * text, {1, 5, 5}, {4, 4, 4}},
      {"every feed's older items", 9 * text, {1, 1, 1}, {4, 4, 4}},
      {"then the oldest events", 12 * text + 11 * text / 2, {1, 1, 1}, {0, 2, 4}},
      {"everything that can go", whole.size(), {1, 1, 1}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::size_t bound = whole.size() - c.excess;
    const std::string bytes = Serializer::ToBytes(*manager, bound);
    if (bound > 0) EXPECT_LE(bytes.size(), bound) << c.what;
    const auto loaded = Serializer::FromBytes(bytes);
    for (std::size_t e = 0; e < kEntries; ++e) {
      const Entry& entry = *loaded->GetEntryDB().GetEntryList()[e];
      const Entry& before = *manager->GetEntryDB().GetEntryList()[e];
      const RSS::ItemList& items = entry.GetLatestRSSFeed()->GetItemList();
      const RSS::ItemList& allItems = before.GetLatestRSSFeed()->GetItemList();
      ASSERT_EQ(items.size(), c.items[e]) << c.what << " " << e;
      EXPECT_TRUE(std::equal(items.begin(), items.end(), allItems.end() - items.size())) << c.what << " " << e;
      const EventLog::EventList& kept = entry.GetEventLogRef().GetEventList();
      const EventLog::EventList& all = before.GetEventLogRef().GetEventList();
      ASSERT_EQ(kept.size(), c.events[e]) << c.what << " " << e;
      for (std::size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(kept[k].GetID(), all[all.size() - kept.size() + k].GetID()) << c.what << ": the newest kept";
    }
  }
  EXPECT_EQ(Serializer::ToBytes(*manager, std::string::npos), whole);
}

}  // namespace
}  // namespace Watchpost
