/*
 * Supplies the value types a monitored entry is built from, their validity tests and the bounded
 * event log. An Entry ties an ID and a property to a log and a latest feed that its copies share,
 * so changing one entry means putting in a new log or feed rather than altering the shared one.
 * The property setters store what they get untested: validity is asked for separately through
 * IsValid, which works down from Entry through device, user and settings. Costly test results are
 * remembered, and a setter that replaces tested data has to discard them.
 */
#include "MonitoredEntry/Entry.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "System/ConfigSnapshot.h"
#include "platform/text.h"

namespace Watchpost {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 0 to 255 without leading zeros.
bool IsOctet(std::string_view text) {
  if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  if (text.size() > 1 && text[0] == '0') return false;
  // At most three digits get here, so stoi can neither fail nor overflow: "255" passes, "256" does
  // not, and "01" was turned away above.
  return std::stoi(std::string(text)) <= 255;
}

// Hyphens and underscores may stand only inside: "a-b" passes, "-a" and "a_" fail.
bool IsLabel(std::string_view label) {
  if (label.empty() || !IsAlnum(label.front()) || !IsAlnum(label.back())) return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return IsAlnum(c) || c == '-' || c == '_'; });
}

// Splits at single dots; an empty part (two dots, a leading or trailing dot) fails `test`.
template <class Test>
bool DottedParts(std::string_view text, std::size_t wanted, Test test) {
  std::size_t parts = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    if (!test(text.substr(0, dot))) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return wanted == 0 || parts == wanted;
}

}  // namespace

bool IsValidName(const std::u16string& text) { return !text.empty(); }

bool IsValidHost(const std::u16string& text) {
  const std::string narrow = platform::WideToAnsi(text);
  if (DottedParts(narrow, 4, IsOctet)) return true;
  // A name may have any number of labels but at most 255 characters in all, counted after the
  // conversion.
  return narrow.size() <= 255 && DottedParts(narrow, 0, IsLabel);
}

bool IsValidPort(std::int32_t port) { return port >= 0 && port <= 65535; }

bool IsAsciiString(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

}  // namespace Watchpost

namespace Watchpost::MonitoredEntry {
namespace {

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  // Crossed limits are a configuration error, not a bad value, so they throw instead of making
  // every value look invalid.
  if (low > high) throw std::runtime_error("empty range");
  return value >= low && value <= high;
}

// A name may be absent, but one that is present must not be empty.
bool NameIsValid(const OptionalText& name) { return !name || IsValidName(*name); }

}  // namespace

// False means a value lies outside its limits; an exception means the limits themselves make no
// sense. Callers such as Entry::IsValid must expect both.
bool Config::IsValid() const {
  namespace S = ConfigSnapshot;
  if (S::EVENT_LOG_MAX_LIMIT < 1) throw std::runtime_error("empty range");
  return InRange(LogMax, 1, S::EVENT_LOG_MAX_LIMIT) &&
         InRange(Interval, S::REGULAR_CHECK_INTERVAL_MS_MIN, S::REGULAR_CHECK_INTERVAL_MS_MAX) &&
         InRange(EraseTime, S::POPUP_EVENT_ERASE_INTERVAL_MS_MIN, S::POPUP_EVENT_ERASE_INTERVAL_MS_MAX);
}

// MFP

struct MFP::Pimpl {
  OptionalText name;
  std::u16string host;
  OptionalInt http;
  OptionalInt https;
  bool ssl = false;
};

MFP::MFP() : pimpl_(new Pimpl) {}
MFP::MFP(OptionalText name, std::u16string host, OptionalInt http, OptionalInt https, bool ssl)
    : pimpl_(new Pimpl{std::move(name), std::move(host), http, https, ssl}) {}
const OptionalText& MFP::GetName() const { return pimpl_->name; }
void MFP::SetName(OptionalText name) { pimpl_->name = std::move(name); }
const std::u16string& MFP::GetHost() const { return pimpl_->host; }
void MFP::SetHost(std::u16string host) { pimpl_->host = std::move(host); }
const OptionalInt& MFP::GetHTTP() const { return pimpl_->http; }
void MFP::SetHTTP(OptionalInt port) { pimpl_->http = port; }
const OptionalInt& MFP::GetHTTPS() const { return pimpl_->https; }
void MFP::SetHTTPS(OptionalInt port) { pimpl_->https = port; }
bool MFP::GetSSL() const { return pimpl_->ssl; }
void MFP::SetSSL(bool ssl) { pimpl_->ssl = ssl; }

bool MFP::IsValid() const {
  const Pimpl& p = *pimpl_;
  if (!NameIsValid(p.name) || !IsValidHost(p.host)) return false;
  // The port of the protocol in use must be present: with ssl set, an http port of 80 alone is not
  // enough.
  if (p.ssl ? !p.https : !p.http) return false;
  // The port not in use is tested as well: ssl with https 443 and http 70000 is invalid.
  for (const OptionalInt& port : {p.http, p.https})
    if (port && !IsValidPort(*port)) return false;
  return true;
}

// Compares every field that IsValid reads, which Entry::SetProperty relies on to keep a remembered
// result. The name counts too, so a mere rename makes Subscriber::Update ask for a new
// subscription.
bool MFP::operator==(const MFP& other) const {
  const Pimpl &a = *pimpl_, &b = *other.pimpl_;
  return a.name == b.name && a.host == b.host && a.http == b.http && a.https == b.https && a.ssl == b.ssl;
}

// User

struct User::Pimpl {
  OptionalText name;
  std::u16string id;
  Password password;
};

User::User() : pimpl_(new Pimpl) {}
User::User(OptionalText name, std::u16string id, Password password)
    : pimpl_(new Pimpl{std::move(name), std::move(id), std::move(password)}) {}
const OptionalText& User::GetName() const { return pimpl_->name; }
void User::SetName(OptionalText name) { pimpl_->name = std::move(name); }
const std::u16string& User::GetID() const { return pimpl_->id; }
void User::SetID(std::u16string id) { pimpl_->id = std::move(id); }
const Password& User::GetPassword() const { return pimpl_->password; }
void User::SetPassword(Password password) { pimpl_->password = std::move(password); }

// The password comes last because its test decrypts; an entry with a bad name or an empty id is
// turned down without that cost.
bool User::IsValid() const { return NameIsValid(pimpl_->name) && !pimpl_->id.empty() && pimpl_->password.IsValid(); }

bool User::operator==(const User& other) const {
  return pimpl_->name == other.pimpl_->name && pimpl_->id == other.pimpl_->id &&
         pimpl_->password == other.pimpl_->password;
}

// EntryProperty

struct EntryProperty::Pimpl {
  bool monitoring = false;
  // Stays 0 until a Subscriber reports its first outcome.
  std::int32_t subscribeState = 0;
  std::int32_t communicationError = 0;
  MFP mfp;
  User user;
  Config config;
};

EntryProperty::EntryProperty() : pimpl_(new Pimpl) {}
bool EntryProperty::GetMonitoring() const { return pimpl_->monitoring; }
void EntryProperty::SetMonitoring(bool monitoring) { pimpl_->monitoring = monitoring; }
std::int32_t EntryProperty::GetSubscribeState() const { return pimpl_->subscribeState; }
void EntryProperty::SetSubscribeState(std::int32_t state) { pimpl_->subscribeState = state; }
std::int32_t EntryProperty::GetCommunicationError() const { return pimpl_->communicationError; }
void EntryProperty::SetCommunicationError(std::int32_t error) { pimpl_->communicationError = error; }
const MFP& EntryProperty::GetMFP() const { return pimpl_->mfp; }
void EntryProperty::SetMFP(MFP mfp) { pimpl_->mfp = std::move(mfp); }
const User& EntryProperty::GetUser() const { return pimpl_->user; }
void EntryProperty::SetUser(User user) { pimpl_->user = std::move(user); }
const Config& EntryProperty::GetConfig() const { return pimpl_->config; }
void EntryProperty::SetConfig(const Config& config) { pimpl_->config = config; }

// Distinction

struct Distinction::Pimpl {
  MFP mfp;
  User user;
};

Distinction::Distinction() : pimpl_(new Pimpl) {}
Distinction::Distinction(const EntryProperty& property) : pimpl_(new Pimpl{property.GetMFP(), property.GetUser()}) {}
const MFP& Distinction::GetMFP() const { return pimpl_->mfp; }
void Distinction::SetMFP(MFP mfp) { pimpl_->mfp = std::move(mfp); }
const User& Distinction::GetUser() const { return pimpl_->user; }
void Distinction::SetUser(User user) { pimpl_->user = std::move(user); }

// EventProperty

struct EventProperty::Pimpl {
  std::u16string category;
  std::u16string info;
  OptionalText thumbNailURL;
  OptionalText docID;
  RSS::EventTime time;
};

EventProperty::EventProperty(std::u16string category, std::u16string info, OptionalText thumbNailURL,
                             OptionalText docID, RSS::EventTime time)
    : pimpl_(std::make_shared<const Pimpl>(
          Pimpl{std::move(category), std::move(info), std::move(thumbNailURL), std::move(docID), std::move(time)})) {}
const std::u16string& EventProperty::GetCategory() const { return pimpl_->category; }
const std::u16string& EventProperty::GetInfo() const { return pimpl_->info; }
const OptionalText& EventProperty::GetThumbNailURL() const { return pimpl_->thumbNailURL; }
const OptionalText& EventProperty::GetDocID() const { return pimpl_->docID; }
const RSS::EventTime& EventProperty::GetTime() const { return pimpl_->time; }

// Decides what counts as the same event in EventLog::IsNewEvent. The time is part of it, so the
// same message at another time is a new event.
bool EventProperty::operator==(const EventProperty& other) const {
  const Pimpl &a = *pimpl_, &b = *other.pimpl_;
  return a.category == b.category && a.info == b.info && a.thumbNailURL == b.thumbNailURL && a.docID == b.docID &&
         a.time == b.time;
}

// Event

struct Event::Pimpl {
  ID id;
  bool read = false;
  EventProperty property;
};

Event::Event(ID id, EventProperty property) : pimpl_(new Pimpl{id, false, std::move(property)}) {}
const ID& Event::GetID() const { return pimpl_->id; }
bool Event::IsRead() const { return pimpl_->read; }
void Event::SetRead(bool read) { pimpl_->read = read; }
const EventProperty& Event::GetProperty() const { return pimpl_->property; }

// EventLog

struct EventLog::Pimpl {
  // Oldest first: Append adds at the end, and both Append and SetMax drop from the front.
  EventList events;
  ID nextID;
  std::int32_t max = 0;

  // Returns end() when no event has the ID, so callers test for that before they use the result.
  EventList::iterator Find(const ID& id) {
    return std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.GetID() == id; });
  }
};

EventLog::EventLog(std::int32_t max) : pimpl_(new Pimpl{{}, ID(0), max}) {}

const Event& EventLog::GetEvent(const ID& id) const {
  const auto found = pimpl_->Find(id);
  if (found == pimpl_->events.end()) BOOST_THROW_EXCEPTION(MissingEvent());
  // The reference points into the list: Append, SetMax and Restore can leave it dangling.
  return *found;
}

void EventLog::SetEvent(const Event& event) {
  const auto found = pimpl_->Find(event.GetID());
  if (found == pimpl_->events.end()) BOOST_THROW_EXCEPTION(MissingEvent());
  *found = event;
}

bool EventLog::Exists(const ID& id) const { return pimpl_->Find(id) != pimpl_->events.end(); }

// Looks only at events still in the log; one that was dropped to make room counts as new again.
bool EventLog::IsNewEvent(const EventProperty& property) const {
  return std::none_of(pimpl_->events.begin(), pimpl_->events.end(),
                      [&](const Event& e) { return e.GetProperty() == property; });
}

ID EventLog::Append(const EventProperty& property) {
  if (!IsNewEvent(property)) BOOST_THROW_EXCEPTION(DuplicateEvent());
  const ID id = pimpl_->nextID;
  const auto max = static_cast<std::uint32_t>(pimpl_->max);
  // Only the events that stay are copied (events do not move, they copy); a log of no events
  // keeps not even the new one.
  const EventList& events = pimpl_->events;
  EventList copy;
  if (max > 0) {
    // One place is left for the new event. With max 3 and events 5, 6, 7, kept is 2 and the copy
    // becomes 6, 7, 8. The test for max above 0 keeps max - 1 from wrapping round.
    const std::size_t kept = std::min<std::size_t>(events.size(), max - 1);
    copy.reserve(kept + 1);
    copy.insert(copy.end(), events.end() - static_cast<std::ptrdiff_t>(kept), events.end());
    copy.emplace_back(id, property);
  }
  // Swapped in only when complete, so an exception while copying leaves the log as it was.
  pimpl_->events.swap(copy);
  // Wraps to 0 after INT32_MAX, since adding 1 would overflow. The ID is used up even when max is
  // 0 and nothing was stored.
  const std::int32_t next = id.GetValue() == INT32_MAX ? 0 : id.GetValue() + 1;
  pimpl_->nextID = ID(next);
  return id;
}

int EventLog::GetUnreadCount() const {
  return static_cast<int>(
      std::count_if(pimpl_->events.begin(), pimpl_->events.end(), [](const Event& e) { return !e.IsRead(); }));
}

std::int32_t EventLog::GetMax() const { return pimpl_->max; }

void EventLog::SetMax(std::int32_t max) {
  const auto keep = static_cast<std::uint32_t>(max);
  // Drops the oldest events: with five in the log and a max of 2, the first three go.
  if (pimpl_->events.size() > keep) pimpl_->events.erase(pimpl_->events.begin(), pimpl_->events.end() - keep);
  pimpl_->max = max;
}

const ID& EventLog::GetNextID() const { return pimpl_->nextID; }
const EventLog::EventList& EventLog::GetEventList() const { return pimpl_->events; }

// Takes the three values as they are, without trimming; Entry::IsValid is what finds a list longer
// than its max.
void EventLog::Restore(EventList events, ID nextID, std::int32_t max) {
  pimpl_->events = std::move(events);
  pimpl_->nextID = nextID;
  pimpl_->max = max;
}

// Entry

namespace {

// A test's result, worked out when first asked and kept by copies; safe to ask from several
// threads at once (a stored entry is read by many).
class Memo {
 public:
  Memo() = default;
  // Written out because std::atomic cannot be copied; a copy starts with the result already known.
  Memo(const Memo& other) : state_(other.state_.load(std::memory_order_relaxed)) {}
  Memo& operator=(const Memo& other) {
    state_.store(other.state_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }

  // A test that throws leaves the result unknown.
  template <class Test>
  bool Get(Test test) const {
    // Relaxed order is enough because the state guards no other data. Two threads may both find it
    // unknown and run the test, but over unchanged data they store the same result. Each Memo must
    // therefore be asked with one and the same test.
    const State known = state_.load(std::memory_order_relaxed);
    if (known != State::kUnknown) return known == State::kTrue;
    const bool result = test();
    state_.store(result ? State::kTrue : State::kFalse, std::memory_order_relaxed);
    return result;
  }
  // To be called whenever the tested data changes, or Get goes on giving the old result.
  void Forget() { state_.store(State::kUnknown, std::memory_order_relaxed); }

 private:
  enum class State : std::uint8_t { kUnknown, kTrue, kFalse };
  mutable std::atomic<State> state_{State::kUnknown};
};

// A latest feed as entries share it, with its validity worked out once.
struct SharedFeed {
  std::optional<RSS::RSSFeed> feed;
  // Sits beside the feed, so entries that share the feed share the result; Memo's state is
  // mutable, which lets it be filled in through a const SharedFeed.
  Memo valid;
};

// One empty feed for all entries without one: `latest` is then never null, and readers need no
// test before they follow it.
const std::shared_ptr<const SharedFeed>& NoFeed() {
  static const auto none = std::make_shared<const SharedFeed>();
  return none;
}

}  // namespace

struct Entry::Pimpl {
  ID id;
  EntryProperty property;
  // Must not be null, as the accessors follow it untested. Because copies of the entry share it, a
  // change goes through a copy from GetEventLog that is handed back with SetEventLog.
  std::shared_ptr<EventLog> log;
  // Shared between copies like the log: never changed once stored, so a copy of the entry (one for
  // every change to it) need not copy the feed's items.
  std::shared_ptr<const SharedFeed> latest;
  // Whether the property's device and account are valid (the account's test decrypts the
  // password): every change to an entry stores a copy, mostly with the same device and account.
  Memo deviceAndUserValid;
};

Entry::Entry(ID id, EntryProperty property)
    : pimpl_(new Pimpl{id, property, std::make_shared<EventLog>(property.GetConfig().LogMax), NoFeed(), {}}) {}
const ID& Entry::GetID() const { return pimpl_->id; }
const EntryProperty& Entry::GetProperty() const { return pimpl_->property; }
void Entry::SetProperty(EntryProperty property) {
  const EntryProperty& old = pimpl_->property;
  // Compared before the move below, since `old` refers to the very property being replaced. A
  // change of state or settings alone, such as a subscriber's report, keeps the remembered result
  // and saves decrypting the password again.
  if (!(property.GetMFP() == old.GetMFP()) || !(property.GetUser() == old.GetUser()))
    pimpl_->deviceAndUserValid.Forget();
  pimpl_->property = std::move(property);
}
const std::optional<RSS::RSSFeed>& Entry::GetLatestRSSFeed() const { return pimpl_->latest->feed; }
void Entry::SetLatestRSSFeed(std::optional<RSS::RSSFeed> feed) {
  // A fresh object rather than a change to the present one, which other copies of the entry may
  // hold; its validity starts out unknown.
  auto shared = std::make_shared<SharedFeed>();
  shared->feed = std::move(feed);
  pimpl_->latest = std::move(shared);
}
std::shared_ptr<EventLog> Entry::GetEventLog() const { return std::make_shared<EventLog>(*pimpl_->log); }
// The log is shared with the caller, not copied, so the caller should leave it alone from here on.
void Entry::SetEventLog(std::shared_ptr<EventLog> log) { pimpl_->log = std::move(log); }
const EventLog& Entry::GetEventLogRef() const { return *pimpl_->log; }
bool Entry::IsMonitoring() const { return pimpl_->property.GetMonitoring(); }

bool Entry::IsValid() const {
  const EntryProperty& p = pimpl_->property;
  const SharedFeed& latest = *pimpl_->latest;
  // Only the device and user test and the feed test are remembered; settings and log size are
  // cheap and tested anew each time. A log may be exactly full: 100 events with a max of 100 pass,
  // 101 fail. An entry without a feed passes the last test.
  return pimpl_->deviceAndUserValid.Get([&] { return p.GetMFP().IsValid() && p.GetUser().IsValid(); }) &&
         p.GetConfig().IsValid() &&
         pimpl_->log->GetEventList().size() <= static_cast<std::uint32_t>(pimpl_->log->GetMax()) &&
         (!latest.feed || latest.valid.Get([&] { return latest.feed->IsValid(); }));
}

}  // namespace Watchpost::MonitoredEntry
