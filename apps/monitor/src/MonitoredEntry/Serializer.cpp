#include "MonitoredEntry/Serializer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <istream>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_wiarchive_impl.ipp>
#include <boost/archive/xml_archive_exception.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/impl/basic_xml_oarchive.ipp>
#include <boost/archive/impl/xml_woarchive_impl.ipp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include "System/ConfigSnapshot.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace Watchpost::MonitoredEntry {
bool LegacyConfigMarker = false;
}

// The archive is written from, and read into, plain records that mirror the file's element tree;
// the records carry the traits the file needs (class information, tracking, versions). Objects
// that the file reaches through pointers (entries, event properties, event times) are small boxes
// holding an index into the records of the archive in progress, so that whatever the reader's
// input, every loaded object is owned and freed exactly once.
namespace Watchpost::MonitoredEntry::archive {
namespace {

using boost::serialization::make_nvp;

struct WString {
  std::wstring text;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("string", text);
  }
};

template <class T>
struct Optional {
  bool initialized = false;
  T value{};
  template <class A>
  void save(A& ar, unsigned) const {
    ar << make_nvp("initialized", initialized);
    if (!initialized) return;
    const boost::serialization::item_version_type itemVersion(0);
    ar << make_nvp("item_version", itemVersion);
    ar << make_nvp("value", value);
  }
  template <class A>
  void load(A& ar, unsigned) {
    ar >> make_nvp("initialized", initialized);
    if (!initialized) return;
    boost::serialization::item_version_type itemVersion(0);
    ar >> make_nvp("item_version", itemVersion);
    ar >> make_nvp("value", value);
  }
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct IDRecord {
  std::int32_t value = 0;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("value", value);
  }
};

// A collection: "count", "item_version", then each item as the element `item` writes it.
template <class A, class Container, class SaveItem>
void SaveSequence(A& ar, const Container& items, unsigned itemVersion, SaveItem saveItem) {
  const boost::serialization::collection_size_type count(items.size());
  ar << make_nvp("count", count);
  const boost::serialization::item_version_type version(itemVersion);
  ar << make_nvp("item_version", version);
  for (const auto& item : items) saveItem(item);
}

// The count only bounds the loop: nothing is reserved by it, and a short file ends in an archive
// exception.
template <class A, class LoadItem>
void LoadSequence(A& ar, LoadItem loadItem) {
  boost::serialization::collection_size_type count;
  ar >> make_nvp("count", count);
  boost::serialization::item_version_type version(0);
  if (ar.get_library_version() > boost::archive::library_version_type(3)) ar >> make_nvp("item_version", version);
  for (std::size_t i = 0; i < count; ++i) loadItem();
}

struct Bytes {
  std::vector<std::uint8_t> data;
  template <class A>
  void save(A& ar, unsigned) const {
    SaveSequence(ar, data, 0, [&](std::uint8_t byte) {
      const unsigned value = byte;
      ar << make_nvp("item", value);
    });
  }
  template <class A>
  void load(A& ar, unsigned) {
    data.clear();
    LoadSequence(ar, [&] {
      unsigned value = 0;
      ar >> make_nvp("item", value);
      if (value > 255) throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
      data.push_back(static_cast<std::uint8_t>(value));
    });
  }
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct PasswordRecord {
  Bytes data;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("Data", data);
  }
};

struct MFPRecord {
  Optional<WString> name;
  WString host;
  Optional<std::int32_t> http;
  Optional<std::int32_t> https;
  bool ssl = false;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("Name", name);
    ar& make_nvp("Host", host);
    ar& make_nvp("HTTP", http);
    ar& make_nvp("HTTPS", https);
    ar& make_nvp("SSL", ssl);
  }
};

struct UserRecord {
  Optional<WString> name;
  WString id;
  PasswordRecord password;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("Name", name);
    ar& make_nvp("ID", id);
    ar& make_nvp("Password", password);
  }
};

struct ConfigRecord {
  Config config;
  template <class A>
  void save(A& ar, unsigned) const {
    ar << make_nvp("LogMax", config.LogMax);
    ar << make_nvp("Interval", config.Interval);
    ar << make_nvp("Notice", config.Notice);
    LegacyConfigMarker = true;
    ar << make_nvp("EraseTime", config.EraseTime);
    ar << make_nvp("EventRead", config.EventRead);
    ar << make_nvp("DeleteMsg", config.DeleteMsg);
    LegacyConfigMarker = false;
  }
  template <class A>
  void load(A& ar, unsigned) {
    ar >> make_nvp("LogMax", config.LogMax);
    ar >> make_nvp("Interval", config.Interval);
    ar >> make_nvp("Notice", config.Notice);
    if (LegacyConfigMarker) {
      config.EraseTime = ConfigSnapshot::POPUP_EVENT_ERASE_INTERVAL_MS;
      config.EventRead = ConfigSnapshot::ENTRY_DEFAULT_ENABLE_EVENT_READ;
      config.DeleteMsg = ConfigSnapshot::ENTRY_DEFAULT_ENABLE_DELETE_MSG;
      return;
    }
    LegacyConfigMarker = true;
    ar >> make_nvp("EraseTime", config.EraseTime);
    ar >> make_nvp("EventRead", config.EventRead);
    ar >> make_nvp("DeleteMsg", config.DeleteMsg);
    LegacyConfigMarker = false;
  }
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct PropertyRecord {
  bool monitoring = false;
  MFPRecord mfp;
  UserRecord user;
  ConfigRecord config;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("Monitoring", monitoring);
    ar& make_nvp("MFP", mfp);
    ar& make_nvp("User", user);
    ar& make_nvp("Config", config);
  }
};

struct ItemRecord {
  std::wstring title, description, category, guid, pub;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("title", title);
    ar& make_nvp("description", description);
    ar& make_nvp("category", category);
    ar& make_nvp("guid", guid);
    ar& make_nvp("pub", pub);
  }
};

struct ItemList {
  std::vector<ItemRecord> items;
  template <class A>
  void save(A& ar, unsigned) const {
    SaveSequence(ar, items, 0, [&](const ItemRecord& item) { ar << make_nvp("item", item); });
  }
  template <class A>
  void load(A& ar, unsigned) {
    items.clear();
    LoadSequence(ar, [&] {
      ItemRecord item;
      ar >> make_nvp("item", item);
      items.push_back(std::move(item));
    });
  }
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct FeedRecord {
  std::wstring title, link, date;
  ItemList items;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("Title", title);
    ar& make_nvp("Link", link);
    ar& make_nvp("Date", date);
    ar& make_nvp("ItemList", items);
  }
};

// Pointer targets: boxes holding the index of their record.
struct TimeBox {
  std::size_t index;
};
struct PropertyBox {
  std::size_t index;
};
struct EntryBox {
  std::size_t index;
};

struct TimeRecord {
  std::wstring text;
};
struct EventPropertyRecord {
  WString category, info;
  Optional<WString> thumbNailURL, docID;
  std::size_t time = 0;
};
struct EventRecord {
  IDRecord id;
  std::size_t property = 0;
  bool read = false;
};

struct EventRecordBody {
  bool* read;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("Read", *read);
  }
};

struct EventList {
  std::vector<EventRecord> events;
  template <class A>
  void save(A& ar, unsigned) const;
  template <class A>
  void load(A& ar, unsigned);
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct EventLogRecord {
  EventList list;
  IDRecord nextID;
  std::int32_t max = 0;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("EventList", list);
    ar& make_nvp("NextID", nextID);
    ar& make_nvp("Max", max);
  }
};

struct EntryRecord {
  IDRecord id;
  PropertyRecord property;
  EventLogRecord log;
  Optional<FeedRecord> latest;
};

struct EntryPointer {
  EntryBox* px = nullptr;
  template <class A>
  void save(A& ar, unsigned) const {
    const EntryBox* p = px;
    ar << make_nvp("px", p);
  }
  template <class A>
  void load(A& ar, unsigned);
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct EntryList {
  std::vector<EntryPointer> entries;
  template <class A>
  void save(A& ar, unsigned) const {
    SaveSequence(ar, entries, 1, [&](const EntryPointer& entry) { ar << make_nvp("item", entry); });
  }
  template <class A>
  void load(A& ar, unsigned) {
    entries.clear();
    LoadSequence(ar, [&] {
      EntryPointer entry;
      ar >> make_nvp("item", entry);
      entries.push_back(entry);
    });
  }
  BOOST_SERIALIZATION_SPLIT_MEMBER()
};

struct DBRecord {
  IDRecord nextID;
  EntryList list;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("NextID", nextID);
    ar& make_nvp("EntryList", list);
  }
};

struct ManagerRecord {
  DBRecord db;
  template <class A>
  void serialize(A& ar, unsigned) {
    ar& make_nvp("EntryDB", db);
  }
};

// The records of the archive in progress, and the boxes the reader allocated.
struct Arena {
  std::deque<TimeRecord> times;
  std::deque<EventPropertyRecord> properties;
  std::deque<EntryRecord> entries;
  std::deque<TimeBox> savedTimes;
  std::deque<PropertyBox> savedProperties;
  std::deque<EntryBox> savedEntries;
  std::vector<std::unique_ptr<TimeBox>> loadedTimes;
  std::vector<std::unique_ptr<PropertyBox>> loadedProperties;
  std::vector<std::unique_ptr<EntryBox>> loadedEntries;
};

thread_local Arena* current = nullptr;

struct ArenaScope {
  explicit ArenaScope(Arena& arena) : previous(current) { current = &arena; }
  ~ArenaScope() { current = previous; }
  Arena* previous;
};

template <class A>
void EventList::save(A& ar, unsigned) const {
  SaveSequence(ar, events, 0, [&](const EventRecord& event) {
    ar << make_nvp("ID", event.id);
    const PropertyBox* property = &current->savedProperties[event.property];
    ar << make_nvp("Property", property);
    const EventRecordBody body{const_cast<bool*>(&event.read)};
    ar << make_nvp("item", body);
  });
}

template <class A>
void EventList::load(A& ar, unsigned) {
  events.clear();
  LoadSequence(ar, [&] {
    EventRecord event;
    ar >> make_nvp("ID", event.id);
    PropertyBox* property = nullptr;
    ar >> make_nvp("Property", property);
    if (property == nullptr)
      throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
    event.property = property->index;
    EventRecordBody body{&event.read};
    ar >> make_nvp("item", body);
    events.push_back(event);
  });
}

template <class A>
void EntryPointer::load(A& ar, unsigned) {
  ar >> make_nvp("px", px);
  if (px == nullptr) throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
}

}  // namespace
}  // namespace Watchpost::MonitoredEntry::archive

namespace boost::serialization {

namespace wa = Watchpost::MonitoredEntry::archive;

// Construct data and bodies of the pointer targets.
template <class A>
void save_construct_data(A& ar, const wa::TimeBox* box, unsigned) {
  ar << make_nvp("string", wa::current->times[box->index].text);
}
template <class A>
void load_construct_data(A& ar, wa::TimeBox* box, unsigned) {
  ::new (box) wa::TimeBox{wa::current->times.size()};
  wa::current->loadedTimes.emplace_back(box);
  wa::TimeRecord record;
  ar >> make_nvp("string", record.text);
  wa::current->times.push_back(std::move(record));
}
template <class A>
void serialize(A&, wa::TimeBox&, unsigned) {}

template <class A>
void save_construct_data(A& ar, const wa::PropertyBox* box, unsigned) {
  const wa::EventPropertyRecord& p = wa::current->properties[box->index];
  ar << make_nvp("Category", p.category);
  ar << make_nvp("Info", p.info);
  ar << make_nvp("ThumbNailURL", p.thumbNailURL);
  ar << make_nvp("DocID", p.docID);
  const wa::TimeBox* time = &wa::current->savedTimes[p.time];
  ar << make_nvp("Time", time);
}
template <class A>
void load_construct_data(A& ar, wa::PropertyBox* box, unsigned) {
  ::new (box) wa::PropertyBox{wa::current->properties.size()};
  wa::current->loadedProperties.emplace_back(box);
  wa::EventPropertyRecord p;
  ar >> make_nvp("Category", p.category);
  ar >> make_nvp("Info", p.info);
  ar >> make_nvp("ThumbNailURL", p.thumbNailURL);
  ar >> make_nvp("DocID", p.docID);
  wa::TimeBox* time = nullptr;
  ar >> make_nvp("Time", time);
  if (time == nullptr) throw archive::archive_exception(archive::archive_exception::other_exception);
  p.time = time->index;
  wa::current->properties.push_back(std::move(p));
}
template <class A>
void serialize(A&, wa::PropertyBox&, unsigned) {}

template <class A>
void save_construct_data(A& ar, const wa::EntryBox* box, unsigned) {
  const wa::EntryRecord& e = wa::current->entries[box->index];
  ar << make_nvp("ID", e.id);
  ar << make_nvp("Property", e.property);
}
template <class A>
void load_construct_data(A& ar, wa::EntryBox* box, unsigned) {
  // The archive library leaves the memory of an object whose load fails to its caller: owned
  // from the start.
  ::new (box) wa::EntryBox{wa::current->entries.size()};
  wa::current->loadedEntries.emplace_back(box);
  wa::EntryRecord e;
  ar >> make_nvp("ID", e.id);
  ar >> make_nvp("Property", e.property);
  wa::current->entries.push_back(std::move(e));
}
template <class A>
void serialize(A& ar, wa::EntryBox& box, unsigned) {
  wa::EntryRecord& e = wa::current->entries[box.index];
  ar& make_nvp("EventLog", e.log);
  ar& make_nvp("LatestRSSFeed", e.latest);
}

}  // namespace boost::serialization

// Traits: class information everywhere but the byte sequence; pointer targets tracked, the rest
// never; the entry pointer at version 1.
#define WATCHPOST_UNTRACKED(T) BOOST_CLASS_TRACKING(T, boost::serialization::track_never)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::WString)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::Optional<Watchpost::MonitoredEntry::archive::WString>)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::Optional<std::int32_t>)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::Optional<Watchpost::MonitoredEntry::archive::FeedRecord>)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::IDRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::PasswordRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::MFPRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::UserRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::ConfigRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::PropertyRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::ItemRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::ItemList)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::FeedRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::EventRecordBody)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::EventList)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::EventLogRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::EntryPointer)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::EntryList)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::DBRecord)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::ManagerRecord)
BOOST_CLASS_IMPLEMENTATION(Watchpost::MonitoredEntry::archive::Bytes, boost::serialization::object_serializable)
WATCHPOST_UNTRACKED(Watchpost::MonitoredEntry::archive::Bytes)
BOOST_CLASS_VERSION(Watchpost::MonitoredEntry::archive::EntryPointer, 1)

namespace Watchpost::MonitoredEntry::archive {
namespace {

bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 to code points; an unpaired surrogate becomes U+FFFD, as in the UTF-8 the file keeps.
std::wstring Wide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00)));
    } else {
      out.push_back(static_cast<wchar_t>(IsHighSurrogate(c) || IsLowSurrogate(c) ? 0xFFFD : c));
    }
  }
  return out;
}
// ... and back; a code point beyond Unicode fails the load.
std::u16string Utf16(std::wstring_view text) {
  std::u16string out;
  for (const wchar_t c : text) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp > 0x10FFFF) throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}
// Narrow texts go one byte a character: byte 0xC3 is U+00C3.
std::wstring WideBytes(const std::string& text) {
  std::wstring out;
  for (const char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}
std::string Bytewise(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) {
    if (static_cast<std::uint32_t>(c) > 0xFF)
      throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
    out.push_back(static_cast<char>(c));
  }
  return out;
}

Optional<WString> ToRecord(const OptionalText& text) {
  return text ? Optional<WString>{true, WString{Wide(*text)}} : Optional<WString>{};
}
OptionalText FromRecord(const Optional<WString>& text) {
  return text.initialized ? OptionalText(Utf16(text.value.text)) : std::nullopt;
}
Optional<std::int32_t> ToRecord(const OptionalInt& value) {
  return value ? Optional<std::int32_t>{true, *value} : Optional<std::int32_t>{};
}
OptionalInt FromRecord(const Optional<std::int32_t>& value) {
  return value.initialized ? OptionalInt(value.value) : std::nullopt;
}

// The records of a table, in the arena.
ManagerRecord Capture(const EntryDB& table, Arena& arena) {
  ManagerRecord root;
  root.db.nextID.value = table.GetNextID().GetValue();
  for (const EntryPtr& entry : table.GetEntryList()) {
    EntryRecord e;
    e.id.value = entry->GetID().GetValue();
    const EntryProperty& p = entry->GetProperty();
    e.property.monitoring = p.GetMonitoring();
    const MFP& mfp = p.GetMFP();
    e.property.mfp = {ToRecord(mfp.GetName()), WString{Wide(mfp.GetHost())}, ToRecord(mfp.GetHTTP()),
                      ToRecord(mfp.GetHTTPS()), mfp.GetSSL()};
    const User& user = p.GetUser();
    e.property.user = {ToRecord(user.GetName()), WString{Wide(user.GetID())},
                       PasswordRecord{Bytes{user.GetPassword().GetData()}}};
    e.property.config.config = p.GetConfig();
    const EventLog& log = entry->GetEventLogRef();
    for (const Event& event : log) {
      const EventProperty& ep = event.GetProperty();
      arena.times.push_back(TimeRecord{WideBytes(ep.GetTime().GetString())});
      arena.savedTimes.push_back(TimeBox{arena.times.size() - 1});
      arena.properties.push_back(EventPropertyRecord{WString{Wide(ep.GetCategory())}, WString{Wide(ep.GetInfo())},
                                                     ToRecord(ep.GetThumbNailURL()), ToRecord(ep.GetDocID()),
                                                     arena.times.size() - 1});
      arena.savedProperties.push_back(PropertyBox{arena.properties.size() - 1});
      e.log.list.events.push_back(
          EventRecord{IDRecord{event.GetID().GetValue()}, arena.properties.size() - 1, event.IsRead()});
    }
    e.log.nextID.value = log.GetNextID().GetValue();
    e.log.max = log.GetMax();
    if (const auto& feed = entry->GetLatestRSSFeed()) {
      e.latest.initialized = true;
      FeedRecord& f = e.latest.value;
      f.title = WideBytes(feed->GetTitle());
      f.link = WideBytes(feed->GetLink());
      f.date = WideBytes(feed->GetDate());
      for (const RSS::Item& item : feed->GetItemList())
        f.items.items.push_back(ItemRecord{WideBytes(item.GetTitle()), WideBytes(item.GetDescription()),
                                           WideBytes(item.GetCategory()), WideBytes(item.GetGuid()),
                                           WideBytes(item.GetPub())});
    }
    arena.entries.push_back(std::move(e));
    arena.savedEntries.push_back(EntryBox{arena.entries.size() - 1});
    root.db.list.entries.push_back(EntryPointer{&arena.savedEntries.back()});
  }
  return root;
}

[[noreturn]] void Malformed() {
  throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
}

// The archive reader indexes its class and object tables with the numbers the file gives, unchecked:
// a class id or reference beyond those defined so far reads outside the tables. The writer numbers
// both in order of first use, so each new id must be the next number and each reference an earlier
// one. Texts cannot hold these attributes: the writer escapes their quotes.
void CheckArchiveIds(const std::string& bytes) {
  struct Attribute {
    std::string_view name;
    bool defines;
    bool object;
  };
  static constexpr Attribute kAttributes[] = {{" class_id=\"", true, false},
                                              {" class_id_reference=\"", false, false},
                                              {" object_id=\"_", true, true},
                                              {" object_reference=\"_", false, true}};
  std::uint64_t defined[2] = {0, 0};
  for (std::size_t at = bytes.find(" "); at != std::string::npos; at = bytes.find(' ', at + 1)) {
    for (const Attribute& attribute : kAttributes) {
      if (bytes.compare(at, attribute.name.size(), attribute.name) != 0) continue;
      std::size_t digit = at + attribute.name.size();
      std::uint64_t value = 0;
      const std::size_t first = digit;
      while (digit < bytes.size() && bytes[digit] >= '0' && bytes[digit] <= '9' && digit - first < 9)
        value = value * 10 + static_cast<std::uint64_t>(bytes[digit++] - '0');
      if (digit == first || digit >= bytes.size() || bytes[digit] != '"') Malformed();
      std::uint64_t& count = defined[attribute.object ? 1 : 0];
      if (attribute.defines ? value != count : value >= count) Malformed();
      if (attribute.defines) ++count;
    }
  }
}

EntryPtr BuildEntry(const EntryRecord& e, const Arena& arena) {
  EntryProperty property;
  property.SetMonitoring(e.property.monitoring);
  const MFPRecord& m = e.property.mfp;
  property.SetMFP(MFP(FromRecord(m.name), Utf16(m.host.text), FromRecord(m.http), FromRecord(m.https), m.ssl));
  const UserRecord& u = e.property.user;
  Password password;
  password.SetData(u.password.data.data);
  property.SetUser(User(FromRecord(u.name), Utf16(u.id.text), std::move(password)));
  property.SetConfig(e.property.config.config);
  auto entry = std::make_shared<Entry>(ID(e.id.value), property);

  EventLog::EventList events;
  std::set<std::int32_t> eventIDs;
  for (const EventRecord& record : e.log.list.events) {
    if (!eventIDs.insert(record.id.value).second) Malformed();
    const EventPropertyRecord& p = arena.properties[record.property];
    Event event(ID(record.id.value),
                EventProperty(Utf16(p.category.text), Utf16(p.info.text), FromRecord(p.thumbNailURL),
                              FromRecord(p.docID), RSS::EventTime(Bytewise(arena.times[p.time].text))));
    event.SetRead(record.read);
    events.push_back(std::move(event));
  }
  if (events.size() > static_cast<std::uint32_t>(e.log.max)) Malformed();
  auto log = std::make_shared<EventLog>(e.log.max);
  log->Restore(std::move(events), ID(e.log.nextID.value), e.log.max);
  entry->SetEventLog(log);
  if (e.latest.initialized) {
    const FeedRecord& f = e.latest.value;
    RSS::ItemList items;
    for (const ItemRecord& i : f.items.items)
      items.emplace_back(Bytewise(i.title), Bytewise(i.description), Bytewise(i.category), Bytewise(i.guid),
                         Bytewise(i.pub));
    entry->SetLatestRSSFeed(RSS::RSSFeed(Bytewise(f.title), Bytewise(f.link), Bytewise(f.date), std::move(items)));
  }
  return entry;
}

// An entry that fails its checks, or a second monitored one on a host, is kept unmonitored.
bool PassesChecks(const Entry& entry) {
  try {
    return entry.IsValid();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;
  }
}

// The stream the archive is written to: what it writes goes into `out` as UTF-8 a chunk at a time,
// straight from the code points (a surrogate pair as the code point it makes, a lone surrogate as
// U+FFFD, a code point beyond Unicode failing the save), so no copy of the archive is made.
class Utf8Sink : public std::wstreambuf {
 public:
  explicit Utf8Sink(std::string& out) : out_(out), chunk_(kChunk), bytes_(4 * kChunk + 4) { Restart(); }
  // Encodes what is still held; the archive has been closed.
  void Finish() {
    Encode();
    if (high_ != 0)
      out_.append(bytes_.data(), static_cast<std::size_t>(Put(bytes_.data(), kReplacement) - bytes_.data()));
    high_ = 0;
  }

 protected:
  int_type overflow(int_type c) override {
    Encode();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

 private:
  static constexpr std::size_t kChunk = 1 << 14;
  static constexpr std::uint32_t kReplacement = 0xFFFD;

  // The chunk's UTF-8 is made in `bytes_` (at most four bytes a character) and appended at once.
  void Encode() {
    char* at = bytes_.data();
    for (const wchar_t* p = pbase(); p < pptr(); ++p) {
      const auto cp = static_cast<std::uint32_t>(*p);
      if (cp < 0x80 && high_ == 0) {
        *at++ = static_cast<char>(cp);
        continue;
      }
      if (high_ != 0) {
        const std::uint32_t high = std::exchange(high_, 0);
        if (IsLowSurrogate(cp)) {
          at = Put(at, 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
          continue;
        }
        at = Put(at, kReplacement);
      }
      if (cp > 0x10FFFF) throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception);
      if (IsHighSurrogate(cp)) {
        high_ = cp;  // may pair with the next character, in this chunk or the next
        continue;
      }
      at = Put(at, IsLowSurrogate(cp) ? kReplacement : cp);
    }
    out_.append(bytes_.data(), static_cast<std::size_t>(at - bytes_.data()));
    Restart();
  }

  static char* Put(char* at, std::uint32_t cp) {
    if (cp < 0x80) {
      *at++ = static_cast<char>(cp);
      return at;
    }
    if (cp < 0x800) {
      *at++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (cp >> 12));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (cp >> 18));
      *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    return at;
  }

  void Restart() { setp(chunk_.data(), chunk_.data() + chunk_.size()); }

  std::string& out_;
  std::vector<wchar_t> chunk_;
  std::vector<char> bytes_;
  std::uint32_t high_ = 0;  // a high surrogate waiting for its pair
};

// The code point of the sound UTF-8 sequence at `at` (shortest form, no surrogates, nothing beyond
// U+10FFFF), stepping past it; none for a malformed or cut sequence.
std::optional<std::uint32_t> NextCodePoint(std::string_view bytes, std::size_t& at) {
  const auto b = static_cast<unsigned char>(bytes[at]);
  if (b < 0x80) {
    ++at;
    return b;
  }
  std::size_t extra = 0;
  std::uint32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - at <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(bytes[at + k]);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  at += extra + 1;
  return cp;
}

// The archive's text as the reader takes it: the code points of `bytes`, decoded a chunk at a
// time, with the end of the chunk before kept for putting back. The text ends at bytes that are
// not sound UTF-8; Check() then fails the load.
class Utf8Source : public std::wstreambuf {
 public:
  explicit Utf8Source(std::string_view bytes) : bytes_(bytes), chunk_(kPutBack + kChunk) {
    setg(chunk_.data(), chunk_.data(), chunk_.data());
  }

  // The decoded text not yet taken, to the end of the chunk (empty at the end of the bytes), and
  // taking `n` characters of it: the reader's look-ahead without a stream call a character.
  std::wstring_view Ahead() {
    if (traits_type::eq_int_type(sgetc(), traits_type::eof())) return {};
    return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
  }
  void Take(std::size_t n) { gbump(static_cast<int>(n)); }

  // Fails the load at bytes that are not sound UTF-8, the ones the reader has not taken (what
  // follows the archive) included.
  void Check() {
    while (!malformed_ && at_ < bytes_.size()) malformed_ = !NextCodePoint(bytes_, at_);
    if (malformed_) Malformed();
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t kept = std::min<std::size_t>(kPutBack, static_cast<std::size_t>(gptr() - eback()));
    std::copy(gptr() - kept, gptr(), chunk_.data());
    std::size_t n = kept;
    while (n < chunk_.size() && at_ < bytes_.size()) {
      const std::optional<std::uint32_t> cp = NextCodePoint(bytes_, at_);
      if (!cp) {
        malformed_ = true;  // the text ends here for the reader
        at_ = bytes_.size();
        break;
      }
      chunk_[n++] = static_cast<wchar_t>(*cp);
    }
    setg(chunk_.data(), chunk_.data() + kept, chunk_.data() + n);
    return n > kept ? traits_type::to_int_type(chunk_[kept]) : traits_type::eof();
  }

 private:
  static constexpr std::size_t kPutBack = 16;
  static constexpr std::size_t kChunk = 1 << 14;

  std::string_view bytes_;
  std::size_t at_ = 0;
  std::vector<wchar_t> chunk_;
  bool malformed_ = false;
};

// The wide XML archive with its two hot paths written directly: element names and attribute keys
// (ASCII) widened as they are, texts escaped and written a run at a time, not a character at a
// time through a converter made for each name. The output is the wide XML archive's, character
// for character.
class Writer : public boost::archive::xml_woarchive_impl<Writer> {
 public:
  explicit Writer(std::wostream& os) : xml_woarchive_impl<Writer>(os, 0) { init(); }

 protected:
  friend class boost::archive::detail::interface_oarchive<Writer>;
  friend class boost::archive::basic_xml_oarchive<Writer>;
  friend class boost::archive::save_access;

  using xml_woarchive_impl<Writer>::save;
  void save(const char* name) {
    const std::size_t size = std::strlen(name);
    if (std::any_of(name, name + size, [](char c) { return static_cast<unsigned char>(c) >= 0x80 || Escape(c); })) {
      xml_woarchive_impl<Writer>::save(name);
      return;
    }
    for (std::size_t i = 0; i < size; ++i) os.put(static_cast<wchar_t>(name[i]));
  }
  void save(const std::wstring& text) {
    const wchar_t* run = text.data();
    const wchar_t* const end = run + text.size();
    for (const wchar_t* at = run; at < end; ++at) {
      const std::wstring_view escaped = Escape(*at);
      if (escaped.empty()) continue;
      os.write(run, at - run);
      os.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
      run = at + 1;
    }
    os.write(run, end - run);
  }

 private:
  static std::wstring_view Escape(wchar_t c) {
    switch (c) {
      case L'<':
        return L"&lt;";
      case L'>':
        return L"&gt;";
      case L'&':
        return L"&amp;";
      case L'"':
        return L"&quot;";
      case L'\'':
        return L"&apos;";
      default:
        return {};
    }
  }
  static bool Escape(char c) { return !Escape(static_cast<wchar_t>(c)).empty(); }
};

// The wide XML archive reader with its hot paths read straight from the decoded text: a tag, a
// number or a text in the form the writer gives it is taken from the characters ahead at once, not
// a character at a time through the stream and the archive's grammar. Anything else (other
// spacing, character references, a tag cut by the end of a chunk, the end of the text) goes to
// that grammar, so what loads, with which values, and what fails stay the wide XML archive's.
class Reader : public boost::archive::xml_wiarchive_impl<Reader> {
 public:
  Reader(std::wistream& is, Utf8Source& source) : xml_wiarchive_impl<Reader>(is, 0), source_(source) { init(); }

 protected:
  friend class boost::archive::detail::interface_iarchive<Reader>;
  friend class boost::archive::basic_xml_iarchive<Reader>;
  friend class boost::archive::load_access;

  // The archive's element nesting and end tag check, with its own depth count since the tags are
  // read here.
  void load_start(const char* name) {
    if (name == nullptr) return;
    if (!TakeTag(false) && !gimpl->parse_start_tag(is))
      throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
    ++depth_;
  }
  void load_end(const char* name) {
    if (name == nullptr) return;
    if (!TakeTag(true) && !gimpl->parse_end_tag(is))
      throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
    if (--depth_ == 0) return;
    const std::wstring& read = gimpl->rv.object_name;
    if (std::strlen(name) != read.size() || !std::equal(read.begin(), read.end(), name))
      throw boost::archive::xml_archive_exception(boost::archive::xml_archive_exception::xml_archive_tag_mismatch,
                                                  name);
  }

  using xml_wiarchive_impl<Reader>::load;
  void load(bool& value) { LoadNumber(value); }
  void load(int& value) { LoadNumber(value); }
  void load(unsigned& value) { LoadNumber(value); }
  void load(boost::serialization::collection_size_type& count) {
    std::size_t& value = count;
    LoadNumber(value);
  }
  void load(boost::serialization::item_version_type& version) {
    unsigned value = 0;
    LoadNumber(value);
    version = boost::serialization::item_version_type(value);
  }
  void load(std::wstring& text) {
    if (!TakeText(text)) xml_wiarchive_impl<Reader>::load(text);
  }

 private:
  static bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
  static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
  static bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }

  template <class T>
  void LoadNumber(T& value) {
    if (!TakeNumber(value)) xml_wiarchive_impl<Reader>::load(value);
  }

  // Up to nine digits at `at` (a number that cannot overflow any of the archive's types).
  static bool TakeDigits(std::wstring_view text, std::size_t& at, std::int64_t& value) {
    const std::size_t first = at;
    value = 0;
    while (at < text.size() && at - first < 9 && IsDigit(text[at])) value = value * 10 + (text[at++] - L'0');
    return at > first && at < text.size() && !IsDigit(text[at]);
  }

  // A number as the writer writes it: digits (after a '-' for a signed type; 0 or 1 for a
  // boolean) right before the next tag.
  template <class T>
  bool TakeNumber(T& out) {
    if (is.rdstate() != std::ios::goodbit) return false;
    const std::wstring_view text = source_.Ahead();
    const bool negative = std::is_signed_v<T> && !text.empty() && text[0] == L'-';
    std::size_t at = negative ? 1 : 0;
    std::int64_t value = 0;
    if (!TakeDigits(text, at, value) || text[at] != L'<') return false;
    if (std::is_same_v<T, bool> && value > 1) return false;
    out = static_cast<T>(negative ? -value : value);
    source_.Take(at);
    return true;
  }

  // A start tag `<Name>` or `<Name a="n" ...>` with the archive's attributes, one space before
  // each, or an end tag `</Name>`, after spacing; the grammar's values set as it sets them.
  bool TakeTag(bool end) {
    if (is.rdstate() != std::ios::goodbit) return false;
    const std::wstring_view text = source_.Ahead();
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (text.substr(at, end ? 2 : 1) != (end ? L"</" : L"<")) return false;
    at += end ? 2 : 1;
    const std::size_t name = at;
    if (at >= text.size() || !IsLetter(text[at])) return false;
    while (at < text.size() && (IsLetter(text[at]) || IsDigit(text[at]))) ++at;
    const std::size_t nameEnd = at;
    auto& rv = gimpl->rv;
    auto classID = rv.class_id;
    auto objectID = rv.object_id;
    auto version = rv.version;
    auto tracking = rv.tracking_level;
    while (!end && at < text.size() && text[at] == L' ') {
      const std::size_t key = ++at;
      while (at < text.size() && IsLetter(text[at])) ++at;
      const std::wstring_view attribute = text.substr(key, at - key);
      const bool isClass = attribute == L"class_id" || attribute == L"class_id_reference";
      const bool isObject = attribute == L"object_id" || attribute == L"object_reference";
      if (!isClass && !isObject && attribute != L"version" && attribute != L"tracking_level") return false;
      if (text.substr(at, isObject ? 3 : 2) != (isObject ? L"=\"_" : L"=\"")) return false;
      at += isObject ? 3 : 2;
      const bool negative = isClass && at < text.size() && text[at] == L'-';
      if (negative) ++at;
      std::int64_t value = 0;
      if (!TakeDigits(text, at, value) || text[at++] != L'"') return false;
      if (isClass) {
        classID = static_cast<decltype(classID)>(static_cast<int>(negative ? -value : value));
      } else if (isObject) {
        objectID = static_cast<decltype(objectID)>(value);
      } else if (attribute == L"version") {
        version = static_cast<decltype(version)>(value);
      } else {
        tracking = value != 0;
      }
    }
    if (at >= text.size() || text[at++] != L'>') return false;
    rv.object_name.assign(text.data() + name, nameEnd - name);
    if (!end) {
      rv.class_name.clear();
      rv.class_id = classID;
      rv.object_id = objectID;
      rv.version = version;
      rv.tracking_level = tracking;
    }
    source_.Take(at);
    return true;
  }

  // Character data up to the next tag with the five entities the writer writes.
  bool TakeText(std::wstring& out) {
    if (is.rdstate() != std::ios::goodbit) return false;
    const std::wstring_view ahead = source_.Ahead();
    const std::wstring_view text = ahead.substr(0, ahead.find(L'<'));
    if (text.size() == ahead.size()) return false;
    static constexpr std::pair<std::wstring_view, wchar_t> kEntities[] = {
        {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}};
    out.clear();
    std::size_t at = 0;
    for (std::size_t amp = text.find(L'&'); amp != std::wstring_view::npos; amp = text.find(L'&', at)) {
      out.append(text.data() + at, amp - at);
      const auto* entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                        [&](const auto& e) { return text.substr(amp, e.first.size()) == e.first; });
      if (entity == std::end(kEntities)) return false;  // a character reference
      out.push_back(entity->second);
      at = amp + entity->first.size();
    }
    out.append(text.data() + at, text.size() - at);
    source_.Take(text.size());
    return true;
  }

  Utf8Source& source_;
  unsigned depth_ = 0;
};

}  // namespace
}  // namespace Watchpost::MonitoredEntry::archive

template class boost::archive::basic_xml_iarchive<Watchpost::MonitoredEntry::archive::Reader>;
template class boost::archive::xml_wiarchive_impl<Watchpost::MonitoredEntry::archive::Reader>;
template class boost::archive::detail::archive_serializer_map<Watchpost::MonitoredEntry::archive::Reader>;
template class boost::archive::basic_xml_oarchive<Watchpost::MonitoredEntry::archive::Writer>;
template class boost::archive::xml_woarchive_impl<Watchpost::MonitoredEntry::archive::Writer>;
template class boost::archive::detail::archive_serializer_map<Watchpost::MonitoredEntry::archive::Writer>;

namespace Watchpost::MonitoredEntry::archive {
namespace {

// The archive of `root` as UTF-8.
std::string Write(const ManagerRecord& root) {
  std::string bytes;
  Utf8Sink sink(bytes);
  std::wostream text(&sink);
  text.exceptions(std::ios::badbit);  // what the sink throws fails the save
  {
    Writer ar(text);
    ar << boost::serialization::make_nvp("Watchpost", root);
  }
  sink.Finish();
  return bytes;
}

// The bytes a text takes in the file, without its tags: UTF-8 with the markup characters written as
// entities.
std::size_t TextBytes(const std::wstring& text) {
  std::size_t bytes = 0;
  for (const wchar_t c : text) {
    const auto cp = static_cast<std::uint32_t>(c);
    bytes += c == L'"' || c == L'\''  ? 6
             : c == L'&'              ? 5
             : c == L'<' || c == L'>' ? 4
             : cp < 0x80              ? 1
             : cp < 0x800             ? 2
             : cp < 0x10000           ? 3
                                      : 4;
  }
  return bytes;
}
std::size_t TextBytes(const Optional<WString>& text) { return text.initialized ? TextBytes(text.value.text) : 0; }

std::size_t ItemBytes(const ItemRecord& item) {
  return TextBytes(item.title) + TextBytes(item.description) + TextBytes(item.category) + TextBytes(item.guid) +
         TextBytes(item.pub);
}

std::size_t EventBytes(const EventRecord& event, const Arena& arena) {
  const EventPropertyRecord& p = arena.properties[event.property];
  return TextBytes(p.category.text) + TextBytes(p.info.text) + TextBytes(p.thumbNailURL) + TextBytes(p.docID) +
         TextBytes(arena.times[p.time].text);
}

// When an event happened, as its time compares (calendar fields, a missing second as 0).
std::array<int, 6> EventWhen(const EventRecord& event, const Arena& arena) {
  const RSS::EventTime time(Bytewise(arena.times[arena.properties[event.property].time].text));
  return {time.GetYear(), time.GetMonth(),  time.GetDay(),
          time.GetHour(), time.GetMinute(), time.GetSecond().value_or(0)};
}

// Takes out of the records at least `excess` bytes of text, least needed first: the older items of
// each latest feed (only its last item is compared with the next feed), then the oldest events of
// all logs, each log from its oldest. False when nothing is left to take.
bool LeaveOut(const ManagerRecord& root, Arena& arena, std::size_t excess) {
  std::size_t saved = 0;
  for (const EntryPointer& pointer : root.db.list.entries) {
    EntryRecord& entry = arena.entries[pointer.px->index];
    std::vector<ItemRecord>& items = entry.latest.value.items.items;
    if (saved >= excess) return true;
    if (!entry.latest.initialized || items.size() < 2) continue;
    for (auto item = items.begin(); item + 1 != items.end(); ++item) saved += ItemBytes(*item);
    items.erase(items.begin(), items.end() - 1);
  }
  while (saved < excess) {
    std::vector<EventRecord>* oldest = nullptr;
    std::array<int, 6> oldestWhen{};
    for (const EntryPointer& pointer : root.db.list.entries) {
      std::vector<EventRecord>& events = arena.entries[pointer.px->index].log.list.events;
      if (events.empty()) continue;
      const std::array<int, 6> when = EventWhen(events.front(), arena);
      if (oldest == nullptr || when < oldestWhen) {
        oldest = &events;
        oldestWhen = when;
      }
    }
    if (oldest == nullptr) return saved > 0;
    saved += EventBytes(oldest->front(), arena);
    oldest->erase(oldest->begin());
  }
  return true;
}

}  // namespace
}  // namespace Watchpost::MonitoredEntry::archive

namespace Watchpost {

namespace fs = std::filesystem;
using namespace MonitoredEntry;

std::string Serializer::ToBytes(EntryManager& manager, std::size_t bound) {
  archive::Arena arena;
  const archive::ArenaScope scope(arena);
  std::string bytes;
  {
    const EntryLock lock(manager);
    const archive::ManagerRecord root = archive::Capture(manager.GetEntryDB(), arena);
    bytes = archive::Write(root);
    // A table beyond the settings' limits (the entries of an older file, names without a bound) is
    // written without what it needs least.
    while (bytes.size() > bound && archive::LeaveOut(root, arena, bytes.size() - bound)) bytes = archive::Write(root);
  }
  LegacyConfigMarker = false;
  return bytes;
}

std::shared_ptr<EntryManager> Serializer::FromBytes(const std::string& bytes) {
  // Sound UTF-8 only (what the UTF-16 round trip keeps unchanged), checked as it is decoded.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) archive::Malformed();
  archive::CheckArchiveIds(bytes);
  archive::Utf8Source source(bytes);
  std::wistream text(&source);
  archive::Arena arena;
  const archive::ArenaScope scope(arena);
  archive::ManagerRecord root;
  // The reader's destructor looks for the closing line and cannot report its absence (older
  // files end without it); it skips that look while an exception unwinds, so the archive is left
  // through one once the root item is read.
  struct RootRead {};
  try {
    archive::Reader ar(text, source);
    if (ar.get_library_version() > boost::archive::BOOST_ARCHIVE_VERSION()) archive::Malformed();
    ar >> boost::serialization::make_nvp("Watchpost", root);
    throw RootRead();
  } catch (const RootRead&) {
  } catch (...) {
    source.Check();  // text cut short by bad bytes fails as malformed, whatever the reader made of it
    throw;
  }
  source.Check();
  std::vector<EntryPtr> entries;
  std::map<std::u16string, bool> monitoredHosts;
  for (const archive::EntryPointer& pointer : root.db.list.entries) {
    EntryPtr entry = archive::BuildEntry(arena.entries[pointer.px->index], arena);
    if (!entries.empty() && !(entries.back()->GetID() < entry->GetID())) archive::Malformed();
    if (!(entry->GetID().GetValue() < root.db.nextID.value)) archive::Malformed();
    if (entry->IsMonitoring()) {
      const std::u16string& host = entry->GetProperty().GetMFP().GetHost();
      if (!archive::PassesChecks(*entry) || monitoredHosts.count(host) != 0) {
        EntryProperty property = entry->GetProperty();
        property.SetMonitoring(false);
        entry->SetProperty(property);
      } else {
        monitoredHosts[host] = true;
      }
    }
    entries.push_back(std::move(entry));
  }
  auto manager = std::make_shared<EntryManager>();
  manager->GetEntryDB().Restore(ID(root.db.nextID.value), std::move(entries));
  return manager;
}

Serializer::Holder Serializer::CreateEmpty() {
  return std::make_shared<std::shared_ptr<EntryManager>>(std::make_shared<EntryManager>());
}

std::u16string Serializer::GetDataFilePath() { return GetDataDir() + u"data.dat"; }

namespace {

fs::path DataPath() { return fs::path(platform::WideToUtf8(Serializer::GetDataFilePath())); }

fs::path Sibling(const fs::path& path, const char* extension) {
  fs::path sibling = path;
  return sibling.replace_extension(extension);
}

void WritePrivate(const fs::path& path, const std::string& bytes) {
  if (const std::error_code ec = platform::WriteFileAtomically(path, bytes, {0600}))
    throw fs::filesystem_error("write", path, ec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

void Serializer::Load(const Holder& holder) {
  const fs::path path = DataPath();
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    *holder = std::make_shared<EntryManager>();
    return;
  }
  std::string bytes;
  // A file that is there but cannot be read fails the load: an empty database saved later would
  // replace the user's entries. It is kept as data.bad as a malformed one is.
  if (const std::error_code error = platform::ReadWholeFile(path, bytes, kMaxFileBytes)) {
    std::error_code ignored;
    fs::copy_file(path, Sibling(path, ".bad"), fs::copy_options::overwrite_existing, ignored);
    throw fs::filesystem_error("read", path, error);
  }
  std::shared_ptr<EntryManager> manager;
  try {
    manager = FromBytes(bytes);
  } catch (...) {
    // Kept before anything can overwrite data.dat.
    WritePrivate(Sibling(path, ".bad"), bytes);
    throw;
  }
  WritePrivate(Sibling(path, ".bak"), bytes);
  *holder = std::move(manager);
}

void Serializer::LoadBackup(const Holder& holder) {
  const fs::path path = Sibling(DataPath(), ".bak");
  std::string bytes;
  if (const std::error_code error = platform::ReadWholeFile(path, bytes, kMaxFileBytes))
    throw fs::filesystem_error("read", path, error);
  *holder = FromBytes(bytes);
}

void Serializer::Save(const Holder& holder) {
  const std::string bytes = ToBytes(**holder);
  const fs::path path = DataPath();
  // What could not be read again never replaces the last file that can.
  if (bytes.size() > kMaxFileBytes)
    throw fs::filesystem_error("write", path, std::make_error_code(std::errc::file_too_large));
  fs::create_directories(path.parent_path());
  fs::permissions(path.parent_path(), fs::perms::owner_all);
  WritePrivate(path, bytes);
}

}  // namespace Watchpost
