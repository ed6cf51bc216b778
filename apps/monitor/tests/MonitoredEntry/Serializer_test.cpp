/*
 * Pins the archive format of the entry table: tables are written to bytes, compared with small.dat
 * and read back, and edited copies of that file show what the reader takes or refuses. SmallTable
 * must reproduce small.dat byte for byte, so a change to the fixture or the format needs a
 * matching file. The edits go through Replace, whose patterns include the file's exact tabs and
 * line ends. Some tests change process-wide settings and reset them at their end, since later
 * tests read the same ones. The last test goes through Save and Load on real files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "MonitoredEntry/Serializer.h"
#include "TestEntries.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace Watchpost {
namespace {

using namespace MonitoredEntry;
using MonitoredEntry::testing::MakeEvent;
using MonitoredEntry::testing::MakeProperty;

std::string ReadTestFile(const char* name) {
  std::string bytes;
  // ReadWholeFile returns an error value that is false on success. A failed read is recorded but
  // does not stop the test, which goes on with the bytes it has.
  EXPECT_FALSE(platform::ReadWholeFile(std::filesystem::path(WATCHPOST_TEST_DATA) / name, bytes)) << name;
  return bytes;
}

// A device with a name and one without, a user without display name, an empty password, two
// events, a latest feed with a narrow byte above 0x7F.
std::shared_ptr<EntryManager> SmallTable() {
  auto manager = std::make_shared<EntryManager>();
  Transaction t(*manager);
  EntryProperty named = MakeProperty(u"192.168.0.10");
  named.SetMFP(MFP(u"Office <MFP> & Co", u"192.168.0.10", 80, 443, false));
  named.SetUser(User(u"Ann", u"ann", Password(u"pw")));
  t.Append(named);
  EntryProperty plain = MakeProperty(u"printer", false);
  t.Append(plain);
  // Ids count up from 0, so the second append has ID 1, and it can be looked up before Commit.
  // Later changes to this copy reach the table through SetEntry.
  EntryPtr entry = manager->GetEntryDB().GetEntryCopy(ID(1));
  auto log = entry->GetEventLog();
  log->Append(MakeEvent(u"first"));
  log->Append(EventProperty(u"Fax", u"second", u"http://printer/t.jpg", u"doc-2",
                            RSS::EventTime("Wed, 11 Jun 2008 05:00:00 +0900")));
  // The first event of the log has ID 0. The changed event goes back into the log through
  // SetEvent, and the log into the entry through SetEventLog.
  Event read = log->GetEvent(ID(0));
  read.SetRead(true);
  log->SetEvent(read);
  entry->SetEventLog(log);
  // The byte 0xC3 in the title is taken as the character U+00C3, so the archive holds it as the
  // two bytes C3 83.
  entry->SetLatestRSSFeed(RSS::RSSFeed("Feed", "http://printer/", "Wed, 11 Jun 2008 05:00:00 +0900",
                                       {RSS::Item("\xC3t", "", "Scan", "g1", "Wed, 11 Jun 2008 05:00:00 +0900")}));
  t.SetEntry(entry);
  t.Commit();
  return manager;
}

TEST(Serializer, SaveIsByteExactAndRoundTrips) {
  const auto manager = SmallTable();
  const std::string bytes = Serializer::ToBytes(*manager);
  // Setting the variable to any value prints the archive, for comparison with small.dat.
  if (std::getenv("WATCHPOST_PRINT_ARCHIVE")) std::cout << bytes;
  EXPECT_EQ(bytes, ReadTestFile("small.dat"));
  // Comparing a second save covers each field the archive holds, without an equality operator on
  // the table.
  EXPECT_EQ(Serializer::ToBytes(*Serializer::FromBytes(bytes)), bytes);
}

// All five markup characters are written as entities, and read back as they were.
TEST(Serializer, TextsKeepMarkupCharactersAsEntities) {
  const std::u16string name = u"Say \"hi\" & it's <ok>";
  auto manager = std::make_shared<EntryManager>();
  {
    Transaction t(*manager);
    EntryProperty property = MakeProperty(u"192.168.0.10");
    property.SetMFP(MFP(name, u"192.168.0.10", 80, 443, false));
    t.Append(property);
    t.Commit();
  }
  const std::string bytes = Serializer::ToBytes(*manager);
  EXPECT_NE(bytes.find("<string>Say &quot;hi&quot; &amp; it&apos;s &lt;ok&gt;</string>"), std::string::npos);
  EXPECT_EQ(*Serializer::FromBytes(bytes)->GetEntryDB().GetEntry(ID(0)).GetProperty().GetMFP().GetName(), name);
}

}  // namespace
}  // namespace Watchpost

namespace Watchpost {
namespace {

using namespace MonitoredEntry;

// Replaces every match from left to right and resumes behind the inserted text, so a replacement
// that contains `from` ends too: "aa" with "a" to "ab" gives "abab". An empty `from` would match
// for ever. Without a match the text comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(Serializer, LoadsVersion5WithoutClosingLineAndTheOlderConfig) {
  const std::string golden = ReadTestFile("small.dat");
  std::string version5 = Replace(golden, "version=\"18\"", "version=\"5\"");
  version5 = Replace(version5, "</boost_serialization>\n", "");
  // Whichever form was read, a save writes version 18 with the closing line, so the result is the
  // golden file again.
  EXPECT_EQ(Serializer::ToBytes(*Serializer::FromBytes(version5)), golden);

  std::string legacy = version5;
  for (const char* line : {"\t\t\t\t\t\t\t<EraseTime>10000</EraseTime>\n", "\t\t\t\t\t\t\t<EventRead>0</EventRead>\n",
                           "\t\t\t\t\t\t\t<DeleteMsg>1</DeleteMsg>\n"})
    legacy = Replace(legacy, line, "");
  // The file stored 0 for EventRead before its line was removed, so the true expected below can
  // come only from this default.
  ConfigSnapshot::ENTRY_DEFAULT_ENABLE_EVENT_READ = true;
  LegacyConfigMarker = false;
  // The first load of the shorter config throws but sets LegacyConfigMarker. The second load of
  // the same bytes then succeeds and fills the absent fields from the defaults, so a caller has to
  // try again when the marker is set.
  EXPECT_ANY_THROW(Serializer::FromBytes(legacy));
  ASSERT_TRUE(LegacyConfigMarker);
  const auto loaded = Serializer::FromBytes(legacy);
  EXPECT_TRUE(loaded->GetEntryDB().GetEntry(ID(1)).GetProperty().GetConfig().EventRead);
  // A save clears the marker, because what it writes has the full config again.
  Serializer::ToBytes(*loaded);
  EXPECT_FALSE(LegacyConfigMarker);
  ConfigSnapshot::ENTRY_DEFAULT_ENABLE_EVENT_READ = false;
}

// Broken ids, counts or class numbers fail the load of the whole table, while a bad value inside
// an entry costs only that entry its monitoring.
TEST(Serializer, BrokenStructureFailsBadEntriesLoadUnmonitored) {
  const std::string golden = ReadTestFile("small.dat");
  // Repeated entry ids, NextID not above them, repeated event ids.
  EXPECT_ANY_THROW(
      Serializer::FromBytes(Replace(golden, "<value>1</value>\n\t\t\t\t\t</ID>", "<value>0</value>\n\t\t\t\t\t</ID>")));
  // The table holds ids 0 and 1, so a NextID of 1 would give a new entry an id already in use.
  EXPECT_ANY_THROW(
      Serializer::FromBytes(Replace(golden, "<value>2</value>\n\t\t</NextID>", "<value>1</value>\n\t\t</NextID>")));
  // Seven tabs before the closing tag pick an event's id; the entry ids above have five.
  EXPECT_ANY_THROW(Serializer::FromBytes(
      Replace(golden, "<value>1</value>\n\t\t\t\t\t\t\t</ID>", "<value>0</value>\n\t\t\t\t\t\t\t</ID>")));
  // The count still fits an unsigned 32-bit number, so it is the two items actually present that
  // contradict it.
  EXPECT_ANY_THROW(Serializer::FromBytes(
      Replace(golden, "<count>2</count>\n\t\t\t<item_version>1", "<count>4000000000</count>\n\t\t\t<item_version>1")));
  // Class and object numbers the reader would look up beyond its tables.
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"<px class_id=\"5\"", "<px class_id=\"9\""},
                                                        {"class_id_reference=\"5\"", "class_id_reference=\"40\""},
                                                        {"object_id=\"_1\"", "object_id=\"_7\""},
                                                        {"class_id=\"0\"", "class_id=\"99999999999\""}})
    EXPECT_ANY_THROW(Serializer::FromBytes(Replace(golden, from, to))) << to;
  // An invalid host loads with monitoring off.
  const auto loaded = Serializer::FromBytes(Replace(golden, "192.168.0.10", "-bad"));
  EXPECT_FALSE(loaded->GetEntryDB().GetEntry(ID(0)).IsMonitoring());
}

// The reader takes the writer's own forms at once and leaves every other spelling to the archive
// grammar: these load as the file itself does, and what the grammar refuses still fails.
TEST(Serializer, OtherSpellingsLoadAsTheWritersAndBadOnesFail) {
  const std::string golden = ReadTestFile("small.dat");
  struct Spelling {
    std::string from, to;
    bool loads;
  };
  // The references &#195; and &#xC3; both name U+00C3, which the writer stores as C3 83. Among the
  // refused numbers, 18000000000 is above the 32-bit range and 1800000x has a character left over.
  for (const Spelling& s :
       std::vector<Spelling>{{"<Interval>", "<Interval >", true},
                             {"</Interval>", "</Interval\r\n>", true},
                             {"class_id=\"5\" tracking_level=\"1\"", "class_id=\"5\"\t tracking_level = \"1\"", true},
                             {"<title>\xC3\x83t</title>", "<title>&#195;t</title>", true},
                             {"<title>\xC3\x83t</title>", "<title>&#xC3;t</title>", true},
                             {"&amp; Co", "&#38; Co", true},
                             {"<value>80</value>", "<value>+80</value>", true},
                             {"</Host>", "</Hosts>", false},
                             {"<Notice>1</Notice>", "<Notice>2</Notice>", false},
                             {"&amp; Co", "&am; Co", false},
                             {"<Interval>1800000</Interval>", "<Interval>18000000000</Interval>", false},
                             {"<Interval>1800000</Interval>", "<Interval>1800000x</Interval>", false},
                             {"<Monitoring>", "<Monitoring", false}}) {
    const std::string spelled = Replace(golden, s.from, s.to);
    // If a pattern no longer occurred in small.dat, the text would stay as it was and a loading
    // case would pass without testing anything.
    ASSERT_NE(spelled, golden) << s.from;
    if (s.loads)
      EXPECT_EQ(Serializer::ToBytes(*Serializer::FromBytes(spelled)), golden) << s.to;
    else
      EXPECT_ANY_THROW(Serializer::FromBytes(spelled)) << s.to;
  }
}

// A table whose archive spans many of the reader's chunks, so that tags, numbers and texts are cut
// at every kind of place, loads back to the same bytes.
TEST(Serializer, ATableOfManyChunksRoundTrips) {
  // Raised so that the table takes all twelve entries.
  const std::int32_t entryMax = std::exchange(ConfigSnapshot::ENTRY_MAX, 12);
  auto manager = std::make_shared<EntryManager>();
  Transaction t(*manager);
  for (int e = 0; e < 12; ++e) {
    const std::u16string host = u"10.0.0." + platform::Utf8ToWide(std::to_string(e + 1));
    EntryPtr entry = manager->GetEntryDB().GetEntryCopy(t.Append(MakeProperty(host)));
    auto log = entry->GetEventLog();
    // Gives 14 to 25 events, so the entries differ in length.
    for (int v = 0; v < 14 + e; ++v)
      log->Append(MakeEvent(u"event & <" + platform::Utf8ToWide(std::to_string(v)) + u">"));
    entry->SetEventLog(log);
    t.SetEntry(entry);
  }
  t.Commit();
  const std::string bytes = Serializer::ToBytes(*manager);
  // Restored before the ASSERT, which leaves the test when it fails and would keep the raised
  // limit for later tests. The load below therefore runs under the old limit.
  ConfigSnapshot::ENTRY_MAX = entryMax;
  // 8 << 14 is 131072 bytes; a smaller archive might cross too few chunk borders to prove much.
  ASSERT_GT(bytes.size(), 8u << 14);
  EXPECT_EQ(Serializer::ToBytes(*Serializer::FromBytes(bytes)), bytes);
}

TEST(Serializer, OnlySoundUtf8LoadsAndLongTextsSurviveWhole) {
  const std::string golden = ReadTestFile("small.dat");
  // Overlong, an encoded surrogate, a cut sequence, and a stray byte after the archive's end.
  for (const std::string& bad : {Replace(golden, "Ann", "A\xC0\x80n"), Replace(golden, "Ann", "A\xED\xA0\x80n"),
                                 Replace(golden, "Ann", "A\xE2\x82n"), golden + "\xFF"})
    EXPECT_ANY_THROW(Serializer::FromBytes(bad));

  // Names far longer than the chunks the archive is written and read in, with characters beyond
  // the BMP at every offset.
  std::u16string name;
  // The first character is a surrogate pair of 2 units and 4 UTF-8 bytes, the other 1 unit and 2
  // bytes. With 5715 pairs among 40000 characters the name has 45715 units and 91430 bytes.
  for (int i = 0; i < 40000; ++i) name += i % 7 == 0 ? u"\U0001F600" : u"\u00E9";
  auto manager = SmallTable();
  {
    Transaction t(*manager);
    EntryPtr entry = manager->GetEntryDB().GetEntryCopy(ID(0));
    EntryProperty property = entry->GetProperty();
    property.SetMFP(MFP(name, u"192.168.0.10", 80, 443, false));
    entry->SetProperty(property);
    t.SetEntry(entry);
    t.Commit();
  }
  const std::string bytes = Serializer::ToBytes(*manager);
  EXPECT_NE(bytes.find(platform::WideToUtf8(name)), std::string::npos);
  const auto loaded = Serializer::FromBytes(bytes);
  EXPECT_EQ(*loaded->GetEntryDB().GetEntry(ID(0)).GetProperty().GetMFP().GetName(), name);
  EXPECT_EQ(Serializer::ToBytes(*loaded), bytes);
}

// The steps build on each other in one data directory, which must hold neither data.dat nor
// data.bak at the start. A successful load of an existing file leaves data.bak, a failed one
// leaves data.bad.
TEST(Serializer, SaveAndLoadKeepTheFilesPrivateAndABadFile) {
  namespace fs = std::filesystem;
  Serializer::Holder holder = Serializer::CreateEmpty();
  Serializer::Load(holder);  // no data.dat: empty, no data.bak
  const fs::path data(platform::WideToUtf8(Serializer::GetDataFilePath()));
  EXPECT_FALSE(fs::exists(fs::path(data).replace_extension(".bak")));
  *holder = SmallTable();
  Serializer::Save(holder);
  // Exactly 0600 for the file and 0700 for its directory, so group and others have no access.
  EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(data.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  Serializer::Holder again = Serializer::CreateEmpty();
  Serializer::Load(again);
  EXPECT_EQ(Serializer::ToBytes(**again), Serializer::ToBytes(**holder));
  EXPECT_TRUE(fs::exists(fs::path(data).replace_extension(".bak")));

  ASSERT_FALSE(platform::WriteFileAtomically(data, "<not an archive"));
  // Keeps the pointer, so the checks below ask for the very same table object after a failed load,
  // not an equal one.
  auto before = *again;
  EXPECT_ANY_THROW(Serializer::Load(again));
  EXPECT_EQ(*again, before);
  std::string bad;
  ASSERT_FALSE(platform::ReadWholeFile(fs::path(data).replace_extension(".bad"), bad));
  EXPECT_EQ(bad, "<not an archive");

  // A file above the read bound fails the same way and is kept too.
  fs::resize_file(data, (64u << 20) + 1);
  EXPECT_ANY_THROW(Serializer::Load(again));
  EXPECT_EQ(*again, before);
  // The newer rejected file has replaced the earlier data.bad, at its full size.
  EXPECT_EQ(fs::file_size(fs::path(data).replace_extension(".bad")), (64u << 20) + 1);
  // The failed loads left the backup alone: it still has the size of the last good save.
  EXPECT_EQ(fs::file_size(fs::path(data).replace_extension(".bak")), Serializer::ToBytes(**holder).size());
}

}  // namespace
}  // namespace Watchpost
