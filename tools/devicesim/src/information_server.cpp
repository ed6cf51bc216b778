/*
 * Maintains the simulated device's feeds and stored documents and tells feed subscribers about new
 * items by UDP datagram. AddFeedItem stores the item and copies the matching subscribers in one
 * Device::Update, sends the signals after it, and records the outcomes in further updates.
 * FeedPath and ThumbnailPath build the request paths that carry a user or document id.
 */
#include "devicesim/information_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "devicesim/device_state.h"

namespace devicesim {

// Uses its own English names because strftime would follow the locale. tm_year counts from 1900,
// so 124 prints as 2024, and tm_mon counts from 0.
std::string Rfc822Now() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

namespace {

std::string PercentEncoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // char may be signed, and a byte from 0x80 up would then give a negative index into kHex. The
    // UTF-8 bytes C3 A9 come out as %C3%A9, and a space as %20.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

// Sends one event signal from `from` (the device's address, port chosen by the system) to the
// subscriber; the reason when it could not go out.
std::string SendEventSignal(const std::string& from, const FeedSubscription& to) {
  sockaddr_in source{};
  sockaddr_in target{};
  source.sin_family = target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<std::uint16_t>(to.listenPort));
  if (inet_pton(AF_INET, from.c_str(), &source.sin_addr) != 1) return "no IPv4 address: " + from;
  if (inet_pton(AF_INET, to.peer.c_str(), &target.sin_addr) != 1) return "no IPv4 address: " + to.peer;
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return std::strerror(errno);
  std::string error;
  // The `- 1` leaves out the literal's terminating NUL. The send is skipped when bind fails, so
  // errno belongs to the call that failed, and it is read before close can change it.
  if (bind(socket, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
      sendto(socket, kEventSignalDatagram, sizeof kEventSignalDatagram - 1, 0,
             reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0)
    error = std::strerror(errno);
  close(socket);
  return error;
}

}  // namespace

// The pointer leads into the state's own documents, so use it within the same Device::Update call
// and not after the list changes.
StoredDocument* InformationServerState::FindDocument(const std::string& id) {
  for (StoredDocument& document : documents)
    if (document.id == id) return &document;
  return nullptr;
}

std::string FeedPath(const std::string& user) { return "/rss/feed.xml?user=" + PercentEncoded(user); }

std::string ThumbnailPath(const std::string& document) { return "/thumbnail.jpg?doc=" + PercentEncoded(document); }

std::string AddFeedItem(Device& device, const std::string& user, const std::string& title, const std::string& category,
                        const std::string& document) {
  // Copies that outlive the update, so that sending needs no access to the state.
  std::string from;
  std::vector<FeedSubscription> subscribers;
  const std::string guid = device.Update([&](DeviceState& state) {
    InformationServerState& server = state.informationServer;
    // The counter is advanced inside the update, so two concurrent calls cannot get the same
    // number.
    FeedItem item{title, category, "urn:simulated-mfp:event:" + std::to_string(server.nextGuid++), Rfc822Now(),
                  document};
    std::deque<FeedItem>& feed = server.feeds[user];
    // The oldest items drop out once the feed exceeds kFeedItemLimit.
    feed.push_back(item);
    while (feed.size() > kFeedItemLimit) feed.pop_front();
    from = state.identity.ipAddress;
    for (const FeedSubscription& subscription : server.subscriptions)
      if (subscription.user == user) subscribers.push_back(subscription);
    return item.guid;
  });
  // Sent outside the device's lock: the subscriber may ask for the feed at once.
  for (const FeedSubscription& subscriber : subscribers) {
    // A failed send does not throw; its reason is stored with the signal, and an empty text means
    // it went out.
    SentSignal sent{user, subscriber.peer, subscriber.listenPort, SendEventSignal(from, subscriber)};
    device.Update([&](DeviceState& state) {
      auto& signals = state.informationServer.sentSignals;
      signals.push_back(std::move(sent));
      while (signals.size() > kSentSignalLimit) signals.pop_front();
    });
  }
  return guid;
}

void AddDocument(Device& device, StoredDocument document) {
  device.Update([&](DeviceState& state) {
    // A document with a known id is replaced in place and keeps its position in the list; a new
    // one goes to the end.
    if (StoredDocument* existing = state.informationServer.FindDocument(document.id))
      *existing = std::move(document);
    else
      state.informationServer.documents.push_back(std::move(document));
  });
}

}  // namespace devicesim
