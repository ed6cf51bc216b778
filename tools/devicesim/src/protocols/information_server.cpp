// The information server's feed and document side: subscriptions to a user's event feed, the
// feed itself (only for that user), the documents the feed's items name, with their thumbnails,
// and the device's web page. Failure words are those of the information server's result table.
#include "devicesim/information_server.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "basic_auth.h"
#include "thumbnail_jpeg.h"
#include "devicesim/command_answers.h"
#include "devicesim/protocols.h"
#include "devicesim/request_password.h"

namespace devicesim {
namespace {

constexpr const char* kSubscribePath = "/cgi-bin/SubscribeToFeed.cgi";
constexpr const char* kUnsubscribePath = "/cgi-bin/UnSubscribeToFeed.cgi";
constexpr const char* kFeedRoute = "/rss/feed.xml";
constexpr const char* kThumbnailRoute = "/thumbnail.jpg";
constexpr const char* kWebPagePath = "/watchpost.htm";

constexpr std::string_view kResultAuthenticate = "FAIL_AUTHENTICATE";
constexpr std::string_view kResultNoFeed = "FAIL_NO_FEED_REGISTERED";
constexpr std::string_view kResultListenPort = "FAIL_LISTENPORT_UNREACHABLE";

// The 401 carries the Basic challenge, which tells the client which kind of credentials to send.
Answer Unauthorized() {
  Answer answer = TextAnswer(401, "credentials required");
  answer.headers.emplace_back("WWW-Authenticate", std::string(kBasicChallenge));
  return answer;
}

// The whole text must be a number within the allowed range. Text such as "80a" stops from_chars
// before the end, and empty or overflowing text sets its error; both give nullopt.
std::optional<int> ListenPort(const std::string& text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (port < kListenPortMin || port > kListenPortMax) return std::nullopt;
  return port;
}

// Checks the user, then the password, then the port, and the first failure decides the result
// word. The subscription list is touched only when all three pass, so a failed request leaves an
// earlier subscription in place.
Answer Subscribe(const Request& request, const CommandDocument& document, DeviceState& state) {
  const std::string name = document.ParamText("USERNAME");
  const DeviceUser* user = state.FindUser(name);
  if (!user) return XmlAnswer(ResultResponse(kResultNoSuchUser));
  const Element* passwordElement = document.param ? document.param->Child("PASSWORD") : nullptr;
  const std::optional<std::string> password =
      passwordElement ? RequestPassword(request, *passwordElement) : std::nullopt;
  if (!password || *password != user->password) return XmlAnswer(ResultResponse(kResultAuthenticate));
  const std::optional<int> port = ListenPort(document.ParamText("LISTENPORT"));
  if (!port) return XmlAnswer(ResultResponse(kResultListenPort));

  auto& subscriptions = state.informationServer.subscriptions;
  // Keeps one subscription per user and peer: subscribing again from the same peer with port 5001
  // after 5000 leaves only 5001, while the same user's subscription from another peer stays.
  std::erase_if(subscriptions, [&](const FeedSubscription& s) { return s.user == name && s.peer == request.peer; });
  subscriptions.push_back({name, request.peer, *port, std::chrono::system_clock::now()});
  Element response = ResultResponse(kResultSuccess);
  response.Add("FEEDRSS", FeedPath(name));
  return XmlAnswer(response);
}

Answer Unsubscribe(const Request& request, const CommandDocument& document, DeviceState& state) {
  const std::string name = document.ParamText("USERNAME");
  if (!state.FindUser(name)) return XmlAnswer(ResultResponse(kResultNoSuchUser));
  // Matches on user and peer as Subscribe() does, so only this peer's subscription ends. A count
  // of zero means there was none, which is answered with the no-feed result instead of success.
  const auto removed = std::erase_if(state.informationServer.subscriptions, [&](const FeedSubscription& s) {
    return s.user == name && s.peer == request.peer;
  });
  return XmlAnswer(ResultResponse(removed ? kResultSuccess : kResultNoFeed));
}

// The item's description: markup whose first link is the thumbnail, as escaped text.
std::string Description(const FeedItem& item) {
  // An item without a document has no thumbnail to link to, so its title serves as the
  // description.
  if (item.document.empty()) return item.title;
  const std::string thumbnail = ThumbnailPath(item.document);
  return "<a href=\"" + thumbnail + "\"><img src=\"" + thumbnail + "\" alt=\"thumbnail\"/></a>";
}

Answer Feed(const Request& request, const DeviceState& state) {
  // The user named in the query must be the one who logged in; valid credentials for another user
  // get the same 401 as missing ones.
  if (QueryValue(request.target, "user") != request.user) return Unauthorized();
  Element rss("rss");
  rss.attributes.emplace_back("version", "2.0");
  Element& channel = rss.Add("channel");
  channel.Add("title", state.identity.name + " events of " + request.user);
  channel.Add("link", "/");
  const auto feed = state.informationServer.feeds.find(request.user);
  const bool hasItems = feed != state.informationServer.feeds.end() && !feed->second.empty();
  // Takes the date of the last item, so the feed has to be kept with its newest item at the end. A
  // missing or empty feed still gives a valid channel, dated now and without items.
  channel.Add("lastBuildDate", hasItems ? feed->second.back().pubDate : Rfc822Now());
  if (hasItems) {
    for (const FeedItem& item : feed->second) {
      Element& entry = channel.Add("item");
      entry.Add("title", item.title);
      entry.Add("description", Description(item));
      entry.Add("category", item.category);
      entry.Add("guid", item.guid);
      entry.Add("pubDate", item.pubDate);
    }
  }
  return XmlAnswer(rss);
}

// Both the id and the user must match, so another user's document and an unknown id look the same
// to the caller.
bool OwnsDocument(const DeviceState& state, const std::string& user, const std::string& id) {
  for (const StoredDocument& document : state.informationServer.documents)
    if (document.id == id && document.user == user) return true;
  return false;
}

Answer Thumbnail(const Request& request, const DeviceState& state) {
  if (!OwnsDocument(state, request.user, QueryValue(request.target, "doc"))) return TextAnswer(404, "no such document");
  Answer answer;
  answer.headers.emplace_back("Content-Type", "image/jpeg");
  // The picture has a fixed size of 32 by 24 and takes nothing from the document, whose id only
  // decides whether there is an answer.
  answer.body = ThumbnailJpeg(32, 24);
  return answer;
}

// IFM selects the action: 1 returns the document's bytes, 2 records a print, 5 records a deletion
// and removes the document, and 3 and 4 give a plain page without looking at a document. Any other
// value gets 400.
Answer WebPage(const Request& request, DeviceState& state) {
  const std::string mode = QueryValue(request.target, "IFM");
  const std::string id = QueryValue(request.target, "DC");
  const std::string user = QueryValue(request.target, "UN");
  if (mode == "3" || mode == "4") {
    Answer answer;
    answer.headers.emplace_back("Content-Type", "text/html");
    answer.body = "<html><head><title>" + state.identity.name + "</title></head><body>page " + mode + "</body></html>";
    return answer;
  }
  StoredDocument* document = state.informationServer.FindDocument(id);
  if (mode == "1") {
    if (!document || document->user != user) return TextAnswer(404, "no such document");
    // Fetching alone does not mark the document as read; the request has to ask for it with ISR=1.
    if (QueryValue(request.target, "ISR") == "1") document->read = true;
    Answer answer;
    answer.headers.emplace_back("Content-Type", document->contentType);
    answer.body = document->bytes;
    return answer;
  }
  if (mode == "2" || mode == "5") {
    // The route is registered without needsCredentials, so these two modes check the Authorization
    // header themselves. This comes before the document check, so a failed login gets 401 whether
    // or not the id exists.
    const auto accepted = AcceptedUser(request.Header("Authorization"), state);
    if (!accepted || *accepted != user) return Unauthorized();
    if (!document || document->user != user) return TextAnswer(404, "no such document");
    if (mode == "2") {
      if (QueryValue(request.target, "ISR") == "1") document->read = true;
      state.informationServer.prints.push_back({user, id});
    } else {
      state.informationServer.deletions.push_back({user, id});
      // Comes last because document may point at the erased element; nothing may use that pointer
      // after this line.
      std::erase_if(state.informationServer.documents, [&](const StoredDocument& d) { return d.id == id; });
    }
    return TextAnswer(200, "done");
  }
  return TextAnswer(400, "unknown page mode");
}

// With needsCredentials set, the handlers can rely on request.user, as Feed() and Thumbnail() do.
Route GetRoute(const char* path, bool needsCredentials, Handler handler) {
  Route route;
  route.method = "GET";
  route.path = path;
  route.needsCredentials = needsCredentials;
  route.body = RouteBody::Raw;
  route.handler = std::move(handler);
  return route;
}

}  // namespace

void RegisterInformationServer(RouteTable& routes) {
  routes.AddCommand(kSubscribePath, "SUBSCRIBETOFEED",
                    [](const Request& request, const CommandDocument& document, Device& device) {
                      return device.Update([&](DeviceState& state) { return Subscribe(request, document, state); });
                    });
  routes.AddCommand(kUnsubscribePath, "UNSUBSCRIBETOFEED",
                    [](const Request& request, const CommandDocument& document, Device& device) {
                      return device.Update([&](DeviceState& state) { return Unsubscribe(request, document, state); });
                    });
  routes.Add(GetRoute(kFeedRoute, true, [](const Request& request, Device& device) {
    return device.Read([&](const DeviceState& state) { return Feed(request, state); });
  }));
  routes.Add(GetRoute(kThumbnailRoute, true, [](const Request& request, Device& device) {
    return device.Read([&](const DeviceState& state) { return Thumbnail(request, state); });
  }));
  routes.Add(GetRoute(kWebPagePath, false, [](const Request& request, Device& device) {
    // Needs Update() although it is a GET, because the page can set the read flag, record prints
    // and deletions and remove documents.
    return device.Update([&](DeviceState& state) { return WebPage(request, state); });
  }));
}

}  // namespace devicesim
