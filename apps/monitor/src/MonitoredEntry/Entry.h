#pragma once

// The value types of the monitored entries: the device (MFP), the account (User), the settings
// (Config), the property that joins them, the logged events and their bounded log, and the entry.
// Every type but the event property keeps its fields in a private record copied on copy
// (bramble::cloner); an event property never changes once made, so its copies share one record.
// The things shared between copies of an Entry are its event log, which nobody changes once
// shared (GetEventLog hands out a new copy, SetEventLog stores a changed one), and its latest feed,
// which is only ever replaced. No type carries a lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MonitoredEntry/BasicID.h"
#include "MonitoredEntry/Exceptions.h"
#include "MonitoredEntry/Password.h"
#include "RSS/EventTime.h"
#include "RSS/RSSFeed.h"
#include "bramble/cloner.h"

namespace Watchpost {

bool IsValidName(const std::u16string& text);
// A dotted IPv4 address (0 to 255 without leading zeros) or a host name of at most 255 bytes in
// the ANSI code page.
bool IsValidHost(const std::u16string& text);
bool IsValidPort(std::int32_t port);
bool IsAsciiString(const std::u16string& text);

}  // namespace Watchpost

namespace Watchpost::MonitoredEntry {

using OptionalText = std::optional<std::u16string>;
using OptionalInt = std::optional<std::int32_t>;

// Settings of one entry; a plain record. The limits are ConfigSnapshot's.
struct Config {
  std::int32_t LogMax = 0;
  std::int32_t Interval = 0;
  bool Notice = false;
  std::int32_t EraseTime = 0;
  bool EventRead = false;
  bool DeleteMsg = false;

  // LogMax, Interval and EraseTime within their limits; std::runtime_error for an empty range.
  bool IsValid() const;
  bool operator==(const Config&) const = default;
};

class MFP {
 public:
  MFP();
  MFP(OptionalText name, std::u16string host, OptionalInt http, OptionalInt https, bool ssl);

  const OptionalText& GetName() const;
  void SetName(OptionalText name);
  const std::u16string& GetHost() const;
  void SetHost(std::u16string host);
  const OptionalInt& GetHTTP() const;
  void SetHTTP(OptionalInt port);
  const OptionalInt& GetHTTPS() const;
  void SetHTTPS(OptionalInt port);
  bool GetSSL() const;
  void SetSSL(bool ssl);

  bool IsValid() const;
  bool operator==(const MFP& other) const;

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

class User {
 public:
  User();
  User(OptionalText name, std::u16string id, Password password);

  const OptionalText& GetName() const;
  void SetName(OptionalText name);
  const std::u16string& GetID() const;
  void SetID(std::u16string id);
  const Password& GetPassword() const;
  void SetPassword(Password password);

  // Decrypts the password; passes the codec's failures on.
  bool IsValid() const;
  bool operator==(const User& other) const;

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

class EntryProperty {
 public:
  EntryProperty();

  bool GetMonitoring() const;
  void SetMonitoring(bool monitoring);
  // Run-time state of the feed subscription, never stored: 0 none yet, 1 subscribed, 2 not.
  std::int32_t GetSubscribeState() const;
  void SetSubscribeState(std::int32_t state);
  std::int32_t GetCommunicationError() const;
  void SetCommunicationError(std::int32_t error);
  const MFP& GetMFP() const;
  void SetMFP(MFP mfp);
  const User& GetUser() const;
  void SetUser(User user);
  const Config& GetConfig() const;
  void SetConfig(const Config& config);

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

// The (MFP, User) pair of a property.
class Distinction {
 public:
  Distinction();
  explicit Distinction(const EntryProperty& property);

  const MFP& GetMFP() const;
  void SetMFP(MFP mfp);
  const User& GetUser() const;
  void SetUser(User user);

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

// What the device reported about one event.
class EventProperty {
 public:
  EventProperty(std::u16string category, std::u16string info, OptionalText thumbNailURL, OptionalText docID,
                RSS::EventTime time);
  EventProperty(const EventProperty&) = default;
  EventProperty& operator=(const EventProperty&) = default;

  const std::u16string& GetCategory() const;
  const std::u16string& GetInfo() const;
  const OptionalText& GetThumbNailURL() const;
  const OptionalText& GetDocID() const;
  const RSS::EventTime& GetTime() const;

  // Compares in field order and stops at the first difference; the time last, so
  // RSS::IncompatibleTimeString only arises for events equal in every text.
  bool operator==(const EventProperty& other) const;

 private:
  struct Pimpl;
  // Never changed once made, so copies share it; a moved-from property stays whole.
  std::shared_ptr<const Pimpl> pimpl_;
};

class Event {
 public:
  Event(ID id, EventProperty property);

  const ID& GetID() const;
  bool IsRead() const;
  void SetRead(bool read);
  const EventProperty& GetProperty() const;

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

// The bounded history of one entry, oldest first.
class EventLog {
 public:
  using EventList = std::vector<Event>;

  explicit EventLog(std::int32_t max);

  // MissingEvent when no event has the id.
  const Event& GetEvent(const ID& id) const;
  void SetEvent(const Event& event);
  bool Exists(const ID& id) const;
  // No logged event has an equal property (passes RSS::IncompatibleTimeString on).
  bool IsNewEvent(const EventProperty& property) const;
  // DuplicateEvent when the property is not new; else the new event's id. Trims to Max; NextID
  // wraps to 0 after 2147483647.
  ID Append(const EventProperty& property);
  int GetUnreadCount() const;
  std::int32_t GetMax() const;
  // Drops the oldest events beyond the newest `max`, then sets Max.
  void SetMax(std::int32_t max);
  const ID& GetNextID() const;

  const EventList& GetEventList() const;
  EventList::const_iterator begin() const { return GetEventList().begin(); }
  EventList::const_iterator end() const { return GetEventList().end(); }

  // The whole state at once, as the data file holds it; no checks.
  void Restore(EventList events, ID nextID, std::int32_t max);

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

class Entry {
 public:
  // A new entry: an empty log whose Max is the property's LogMax, no latest feed.
  Entry(ID id, EntryProperty property);

  const ID& GetID() const;
  const EntryProperty& GetProperty() const;
  void SetProperty(EntryProperty property);
  const std::optional<RSS::RSSFeed>& GetLatestRSSFeed() const;
  void SetLatestRSSFeed(std::optional<RSS::RSSFeed> feed);
  // A new deep copy of the log.
  std::shared_ptr<EventLog> GetEventLog() const;
  void SetEventLog(std::shared_ptr<EventLog> log);
  // The log itself, read in place (for readers under the entry lock).
  const EventLog& GetEventLogRef() const;
  bool IsMonitoring() const;
  bool IsValid() const;

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

using EntryPtr = std::shared_ptr<Entry>;
using Predicate = std::function<bool(const Entry&)>;

// The search conditions of the entry database.
namespace Conditions {

template <class T>
class Duplicate;

// Any entry on the same host (exact, case-sensitive).
template <>
class Duplicate<EntryProperty> {
 public:
  explicit Duplicate(const EntryProperty& property) : host_(property.GetMFP().GetHost()) {}
  bool operator()(const Entry& entry) const { return entry.GetProperty().GetMFP().GetHost() == host_; }

 private:
  std::u16string host_;
};

// Another monitored entry on the same host as a monitored entry.
template <>
class Duplicate<Entry> {
 public:
  explicit Duplicate(const Entry& entry) : entry_(entry) {}
  bool operator()(const Entry& entry) const {
    return entry_.IsMonitoring() && entry.IsMonitoring() && entry.GetID() != entry_.GetID() &&
           entry.GetProperty().GetMFP().GetHost() == entry_.GetProperty().GetMFP().GetHost();
  }

 private:
  Entry entry_;
};

inline bool All(const Entry&) { return true; }

}  // namespace Conditions

inline bool IsMonitored(const Entry& entry) { return entry.IsMonitoring(); }

}  // namespace Watchpost::MonitoredEntry
