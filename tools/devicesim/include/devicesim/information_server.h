#pragma once

// The device's information server beyond the user commands: feed subscriptions, each user's event
// feed, the stored documents behind the feed's items, and what clients did with them. Tests add
// items and documents and read back subscriptions, read marks, prints and deletions.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace devicesim {

class Device;

// How many items a user's feed keeps; older ones drop out.
inline constexpr std::size_t kFeedItemLimit = 20;
// Listen ports a subscription may name.
inline constexpr int kListenPortMin = 1;
inline constexpr int kListenPortMax = 65535;

struct FeedSubscription {
  std::string user;
  std::string peer;  // the subscriber's address
  int listenPort = 0;
  std::chrono::system_clock::time_point time;
};

struct FeedItem {
  std::string title;
  std::string category;
  std::string guid;
  std::string pubDate;   // RFC 822 with seconds
  std::string document;  // the stored document's id; empty for an item without one
};

struct StoredDocument {
  std::string id;  // letters and digits
  std::string user;
  std::string contentType;  // "image/jpeg", "application/pdf" or "image/tiff"
  std::string bytes;
  bool read = false;
};

// One event signal the device sent: a UDP datagram to a subscriber's address and listen port.
struct SentSignal {
  std::string user;
  std::string peer;
  int listenPort = 0;
  std::string error;  // empty when the datagram went out, else why not
};

// The bytes of every event signal; the receiver reads none of them.
inline constexpr char kEventSignalDatagram[] = "EVENT";
// How many sent signals the state keeps; older ones drop out.
inline constexpr std::size_t kSentSignalLimit = 256;

// A print or deletion a client asked for.
struct DocumentAction {
  std::string user;
  std::string document;
};

struct InformationServerState {
  std::vector<FeedSubscription> subscriptions;
  std::map<std::string, std::deque<FeedItem>, std::less<>> feeds;  // by user
  std::vector<StoredDocument> documents;
  std::vector<DocumentAction> prints;
  std::vector<DocumentAction> deletions;
  std::deque<SentSignal> sentSignals;  // oldest first
  std::uint64_t nextGuid = 1;

  StoredDocument* FindDocument(const std::string& id);
};

// The current time in RFC 822 form with seconds, in GMT.
std::string Rfc822Now();

// The feed path of a user, as SUBSCRIBETOFEED answers it.
std::string FeedPath(const std::string& user);
// The thumbnail path of a document, as the feed's descriptions name it.
std::string ThumbnailPath(const std::string& document);

// Appends an item to the user's feed with a new GUID and the current time, then sends the event
// signal to every subscription of the user from the device's own address; returns the GUID.
std::string AddFeedItem(Device& device, const std::string& user, const std::string& title, const std::string& category,
                        const std::string& document);
// Stores a document of the user (replacing one of the same id).
void AddDocument(Device& device, StoredDocument document);

}  // namespace devicesim
