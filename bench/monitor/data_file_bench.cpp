// The monitor's data file at full size: 200 entries, each with 50 events and a 50-item feed.
// Save and Load as the monitor runs them, their archive work in memory (ToBytes, FromBytes) and the
// flush (the atomic write with its fsync) apart, beside boost's wide XML archive saving and loading
// the same data as plain structs in memory. peak_mib: the memory one run takes at its peak.
#include <benchmark/benchmark.h>

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MonitoredEntry/Serializer.h"
#include "System/ConfigSnapshot.h"
#include "peak_memory.h"
#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

namespace {

using namespace Watchpost;
using namespace Watchpost::MonitoredEntry;
using boost::serialization::make_nvp;

// Builds one large table of monitored entries and measures what writing and reading it costs.
// FullTable makes the entries, Table keeps them in a static holder that the cases share, and
// PlainTable copies their values into plain structs for the boost cases. The Serializer cases time
// the whole Save and Load, and beside them the conversion to and from bytes and the file write
// alone. Each case prepares its input before its loop, so that setup isn't timed, and peak memory
// comes from one more run after the loop.
constexpr int kEntries = 200;
constexpr int kEvents = 50;
constexpr int kItems = 50;
const char kTime[] = "Tue, 10 Jun 2008 04:00:00 GMT";

std::string Number(int n) { return std::to_string(n); }
std::u16string Number16(int n) { return platform::Utf8ToWide(Number(n)); }

std::shared_ptr<EntryManager> FullTable() {
  // A static setting, so it is written before the manager is made and filled.
  ConfigSnapshot::ENTRY_MAX = kEntries;
  auto manager = std::make_shared<EntryManager>();
  // One transaction spans the whole table; its single Commit comes after the last entry is set.
  Transaction t(*manager);
  for (int e = 0; e < kEntries; ++e) {
    EntryProperty property;
    property.SetMonitoring(true);
    property.SetMFP(
        MFP(u"Office MFP " + Number16(e), u"10.0." + Number16(e / 250) + u"." + Number16(e % 250 + 1), 80, 443, false));
    property.SetUser(User(u"User " + Number16(e), u"user" + Number16(e), Password(u"secret" + Number16(e))));
    property.SetConfig(Config{kEvents, 1800000, true, 10000, false, true});
    // The entry is fetched by the id Append returns, filled here, and handed back through
    // t.SetEntry at the end of the pass. The log goes the same way, through SetEventLog.
    EntryPtr entry = manager->GetEntryDB().GetEntryCopy(t.Append(property));
    auto log = entry->GetEventLog();
    for (int v = 0; v < kEvents; ++v)
      log->Append(EventProperty(u"Scan", u"Document " + Number16(v) + u" was scanned to the shared folder",
                                u"http://10.0.0.1/thumb/" + Number16(v) + u".jpg", u"doc-" + Number16(v),
                                RSS::EventTime(kTime)));
    entry->SetEventLog(log);
    RSS::ItemList items;
    // The guid joins entry and item numbers, so no two items in the table share one: item 7 of
    // entry 3 is urn:event:3:7.
    for (int i = 0; i < kItems; ++i)
      items.emplace_back("Document " + Number(i) + " was scanned", "http://10.0.0.1/doc/" + Number(i), "Scan",
                         "urn:event:" + Number(e) + ":" + Number(i), kTime);
    entry->SetLatestRSSFeed(RSS::RSSFeed("Device events", "http://10.0.0.1/", kTime, std::move(items)));
    t.SetEntry(entry);
  }
  t.Commit();
  return manager;
}

const Serializer::Holder& Table() {
  // Runs once, on the first call from whichever case comes first; later cases reuse the same
  // table.
  static const Serializer::Holder holder = [] {
    platform_testing::TemporaryRoot();
    // The holder points to a shared pointer, which the next line replaces with the full manager.
    // That is why callers write **holder to reach the manager.
    auto h = Serializer::CreateEmpty();
    *h = FullTable();
    return h;
  }();
  return holder;
}

// The peak of the memory `run` takes once, above what the process held before: counter peak_mib.
template <class Run>
void ReportPeak(benchmark::State& state, Run&& run) {
  // Calls run outside the state loop, so this pass adds nothing to the reported time.
  state.counters["peak_mib"] = bench_common::PeakRiseMiB(run);
}

void ReportSize(benchmark::State& state, std::size_t bytes) {
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_Save(benchmark::State& state) {
  // Fetched before the loop, since the first call may have to build the whole table.
  const Serializer::Holder& holder = Table();
  for (auto _ : state) Serializer::Save(holder);
  ReportSize(state, std::filesystem::file_size(platform::WideToUtf8(Serializer::GetDataFilePath())));
}

// The archive built under the entry lock and encoded, without the disk.
void BM_Save_ToBytes(benchmark::State& state) {
  const Serializer::Holder& holder = Table();
  std::size_t size = 0;
  // The returned bytes are dropped in each pass, so freeing them is timed too.
  for (auto _ : state) size = Serializer::ToBytes(**holder).size();
  ReportSize(state, size);
  ReportPeak(state, [&] { benchmark::DoNotOptimize(Serializer::ToBytes(**holder).size()); });
}

// The flush alone: the bytes of data.dat written to a sibling, fsynced and renamed.
void BM_Save_Flush(benchmark::State& state) {
  // Encoded once before the loop, which leaves only the file write to be timed.
  const std::string bytes = Serializer::ToBytes(**Table());
  const std::filesystem::path path = platform_testing::TemporaryRoot() / "flush.dat";
  for (auto _ : state) benchmark::DoNotOptimize(platform::WriteFileAtomically(path, bytes, {0600}));
  ReportSize(state, bytes.size());
}

// Load also copies the file it read to data.bak, a second flush.
void BM_Load(benchmark::State& state) {
  // Writes the file that Load reads, so this case doesn't depend on BM_Save having run.
  Serializer::Save(Table());
  // A holder of its own, so loading leaves the shared table alone.
  const Serializer::Holder holder = Serializer::CreateEmpty();
  for (auto _ : state) Serializer::Load(holder);
  // Also shows that Load replaces the entries: if it added them, two passes would leave 400 and
  // fail here.
  if ((*holder)->GetEntryDB().GetEntryList().size() != kEntries) state.SkipWithError("short load");
}

void BM_Load_FromBytes(benchmark::State& state) {
  const std::string bytes = Serializer::ToBytes(**Table());
  // Each pass builds a complete table from the bytes and drops it again.
  for (auto _ : state) benchmark::DoNotOptimize(Serializer::FromBytes(bytes));
  ReportSize(state, bytes.size());
  ReportPeak(state, [&] { benchmark::DoNotOptimize(Serializer::FromBytes(bytes)); });
}

// The same data as plain structs, for boost serialization alone.
struct PlainEvent {
  // PlainTable fills this struct by position, so the member order must match its list there; two
  // swapped strings would still compile.
  int id = 0;
  // Wide strings, to suit the wide-character archives.
  std::wstring category, info, thumbNailURL, docID, time;
  bool read = false;
  template <class A>
  void serialize(A& ar, unsigned) {
    // One function serves both directions: & writes to a saving archive and reads from a loading
    // one. The XML archives need a name with each value.
    ar& make_nvp("ID", id) & make_nvp("Category", category) & make_nvp("Info", info) &
        make_nvp("ThumbNailURL", thumbNailURL) & make_nvp("DocID", docID) & make_nvp("Time", time) &
        make_nvp("Read", read);
  }
};
struct PlainItem {
  // Also filled by position in PlainTable.
  std::wstring title, description, category, guid, pub;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("title", title) & make_nvp("description", description) & make_nvp("category", category) &
        make_nvp("guid", guid) & make_nvp("pub", pub);
  }
};
struct PlainEntry {
  int id = 0, logMax = 0, interval = 0, eraseTime = 0, nextEventID = 0;
  bool monitoring = false, notice = false, eventRead = false, deleteMsg = false, ssl = false;
  std::wstring name, host, userName, userID;
  // The XML archive writes a vector of bytes element by element, not as one block.
  std::vector<unsigned char> password;
  std::vector<PlainEvent> events;
  std::wstring feedTitle, feedLink, feedDate;
  std::vector<PlainItem> items;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("ID", id) & make_nvp("Monitoring", monitoring) & make_nvp("Name", name) & make_nvp("Host", host) &
        make_nvp("SSL", ssl) & make_nvp("UserName", userName) & make_nvp("UserID", userID) &
        make_nvp("Password", password) & make_nvp("LogMax", logMax) & make_nvp("Interval", interval) &
        make_nvp("Notice", notice) & make_nvp("EraseTime", eraseTime) & make_nvp("EventRead", eventRead) &
        make_nvp("DeleteMsg", deleteMsg) & make_nvp("EventList", events) & make_nvp("NextID", nextEventID) &
        make_nvp("Title", feedTitle) & make_nvp("Link", feedLink) & make_nvp("Date", feedDate) &
        make_nvp("ItemList", items);
  }
};

// Widens each unit on its own, with no decoding, which is enough for the ASCII text FullTable
// makes.
std::wstring W(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::vector<PlainEntry> PlainTable() {
  std::vector<PlainEntry> plain;
  for (const EntryPtr& entry : (*Table())->GetEntryDB().GetEntryList()) {
    PlainEntry p;
    const EntryProperty& property = entry->GetProperty();
    const Config& config = property.GetConfig();
    p.id = entry->GetID().GetValue();
    p.monitoring = property.GetMonitoring();
    // The names are dereferenced without a test; this relies on FullTable giving each entry a
    // device name and a user name.
    p.name = W(*property.GetMFP().GetName());
    p.host = W(property.GetMFP().GetHost());
    p.userName = W(*property.GetUser().GetName());
    p.userID = W(property.GetUser().GetID());
    p.password = property.GetUser().GetPassword().GetData();
    p.logMax = config.LogMax;
    p.interval = config.Interval;
    p.notice = config.Notice;
    p.eraseTime = config.EraseTime;
    p.eventRead = config.EventRead;
    p.deleteMsg = config.DeleteMsg;
    for (const Event& event : entry->GetEventLogRef()) {
      const EventProperty& ep = event.GetProperty();
      // The thumbnail link and document id are dereferenced in the same way, and FullTable sets
      // both on each event.
      p.events.push_back({event.GetID().GetValue(), W(ep.GetCategory()), W(ep.GetInfo()), W(*ep.GetThumbNailURL()),
                          W(*ep.GetDocID()), W(ep.GetTime().GetString()), event.IsRead()});
    }
    p.nextEventID = entry->GetEventLogRef().GetNextID().GetValue();
    // Needs a feed on each entry, which FullTable sets.
    const RSS::RSSFeed& feed = *entry->GetLatestRSSFeed();
    p.feedTitle = W(feed.GetTitle());
    p.feedLink = W(feed.GetLink());
    p.feedDate = W(feed.GetDate());
    for (const RSS::Item& item : feed.GetItemList())
      p.items.push_back(
          {W(item.GetTitle()), W(item.GetDescription()), W(item.GetCategory()), W(item.GetGuid()), W(item.GetPub())});
    // Moved, so the 50 events and 50 items aren't copied again.
    plain.push_back(std::move(p));
  }
  return plain;
}

std::wstring BoostSave(const std::vector<PlainEntry>& plain) {
  std::wostringstream text;
  {
    // The archive writes its closing tag when destroyed, so the inner scope must end before the
    // text is taken; otherwise the XML would be incomplete.
    boost::archive::xml_woarchive ar(text);
    ar << make_nvp("Entries", plain);
  }
  return text.str();
}

void BM_BoostAlone_Save(benchmark::State& state) {
  const std::vector<PlainEntry> plain = PlainTable();
  std::size_t size = 0;
  for (auto _ : state) size = BoostSave(plain).size();
  // Counts wide characters, not bytes, hence a counter name other than file_bytes.
  state.counters["archive_chars"] = static_cast<double>(size);
  ReportPeak(state, [&] { benchmark::DoNotOptimize(BoostSave(plain).size()); });
}

void BM_BoostAlone_Load(benchmark::State& state) {
  const std::wstring text = BoostSave(PlainTable());
  // Shared by the timed loop and the peak run, so both measure the same work, including the
  // stream's own copy of the text.
  const auto load = [&] {
    std::wistringstream in(text);
    boost::archive::xml_wiarchive ar(in);
    std::vector<PlainEntry> plain;
    // The name must be the one BoostSave wrote around the vector.
    ar >> make_nvp("Entries", plain);
    benchmark::DoNotOptimize(plain.data());
  };
  for (auto _ : state) load();
  ReportPeak(state, load);
}

// Cases run in the order registered here, which puts each boost case after the Serializer cases it
// is compared with.
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_ToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Flush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAlone_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_FromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostAlone_Load)->Unit(benchmark::kMillisecond);

}  // namespace
