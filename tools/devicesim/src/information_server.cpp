#include "devicesim/information_server.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "devicesim/device_state.h"

namespace devicesim {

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

}  // namespace

StoredDocument* InformationServerState::FindDocument(const std::string& id) {
  for (StoredDocument& document : documents)
    if (document.id == id) return &document;
  return nullptr;
}

std::string FeedPath(const std::string& user) { return "/rss/feed.xml?user=" + PercentEncoded(user); }

std::string ThumbnailPath(const std::string& document) { return "/thumbnail.jpg?doc=" + PercentEncoded(document); }

std::string AddFeedItem(Device& device, const std::string& user, const std::string& title, const std::string& category,
                        const std::string& document) {
  return device.Update([&](DeviceState& state) {
    InformationServerState& server = state.informationServer;
    FeedItem item{title, category, "urn:simulated-mfp:event:" + std::to_string(server.nextGuid++), Rfc822Now(),
                  document};
    std::deque<FeedItem>& feed = server.feeds[user];
    feed.push_back(item);
    while (feed.size() > kFeedItemLimit) feed.pop_front();
    return item.guid;
  });
}

void AddDocument(Device& device, StoredDocument document) {
  device.Update([&](DeviceState& state) {
    if (StoredDocument* existing = state.informationServer.FindDocument(document.id))
      *existing = std::move(document);
    else
      state.informationServer.documents.push_back(std::move(document));
  });
}

}  // namespace devicesim
