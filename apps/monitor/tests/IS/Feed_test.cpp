// The feed fetch against the simulated device, and the analysis of feeds written here.
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "IS/AnalyzeRSSFeed.h"
#include "devicesim/information_server.h"
#include "platform/text.h"

namespace Watchpost::IS::testing {
namespace {

class FeedTest : public DeviceFixture {
 protected:
  std::u16string Subscribe() {
    InformationServer client = Client();
    return client.SubscribeToRSSFeed(61000, EntryUser(), kTimeout);
  }
};

TEST_F(FeedTest, TheSubscribedFeedIsFetchedWithTheUsersCredentials) {
  devicesim::AddDocument(GetDevice(), {"D1", kUser, "image/jpeg", "jpeg bytes", false});
  const std::string first = devicesim::AddFeedItem(GetDevice(), kUser, "Fax received", "FAX", "D1");
  const std::string second = devicesim::AddFeedItem(GetDevice(), kUser, "Job done", "PRINT", "");
  const std::u16string address = Subscribe();

  InformationServer client = Client();
  const auto feed = client.GetRSSFeed(EntryUser(), address, kTimeout);
  ASSERT_EQ(feed->GetItemList().size(), 2u);
  const RSS::Item& fax = feed->GetItemList()[0];
  EXPECT_EQ(fax.GetTitle(), "Fax received");
  EXPECT_EQ(fax.GetCategory(), "FAX");
  EXPECT_EQ(fax.GetGuid(), first);
  EXPECT_EQ(fax.GetDescription(), devicesim::ThumbnailPath("D1"));
  EXPECT_TRUE(fax.HasValidTime());
  EXPECT_EQ(feed->GetItemList()[1].GetGuid(), second);
  EXPECT_EQ(feed->GetItemList()[1].GetDescription(), "") << "a plain-text description has no link";

  const auto logged = Requests("/rss/feed.xml", 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].requestLine, "GET " + platform::WideToUtf8(address) + " HTTP/1.0");
  // alice:pw-alice
  EXPECT_EQ(logged[0].Header("Authorization"), "Basic YWxpY2U6cHctYWxpY2U=");

  EXPECT_EQ(ThrownClass([&] { client.GetRSSFeed(EntryUser(u"wrong"), address, kTimeout); }), "ServerError")
      << "401 without the user's credentials";
}

TEST_F(FeedTest, AFeedAddressIsOnlyEverAPathOnTheEntrysDevice) {
  devicesim::Simulator other;
  other.Start();
  const std::string otherHost = "127.0.0.1:" + std::to_string(other.HttpPort());
  InformationServer client = Client();

  // Named hosts stay part of the path on the entry's device.
  EXPECT_EQ(ThrownClass([&] {
              client.GetRSSFeed(EntryUser(), platform::Utf8ToWide("//" + otherHost + "/rss/feed.xml"), kTimeout);
            }),
            "ServerError");
  EXPECT_EQ(Log().Size(), 1u);

  for (const std::string& refused :
       {"http://" + otherHost + "/rss/feed.xml?user=alice", std::string("rss/feed.xml"),
        std::string("/rss/feed.xml?user=alice HTTP/1.1\r\nX: y"), std::string("/a b"), std::string()})
    EXPECT_EQ(ThrownClass([&] { client.GetRSSFeed(EntryUser(), platform::Utf8ToWide(refused), kTimeout); }),
              "IS::InvalidResponse")
        << refused;
  EXPECT_EQ(Log().Size(), 1u) << "refused before anything is sent";

  // A redirect to another listener is not followed.
  Sim().Stop();
  devicesim::Simulator redirecting;
  redirecting.Routes().Add(
      {.method = "GET",
       .path = "/moved",
       .body = devicesim::RouteBody::Raw,
       .handler = [&](const devicesim::Request&, devicesim::Device&) {
         return devicesim::Answer{302, {{"Location", "http://" + otherHost + "/rss/feed.xml?user=alice"}}, ""};
       }});
  redirecting.Start();
  InformationServer redirected =
      InformationServer::Create(MonitoredEntry::MFP(u"printer", u"127.0.0.1", redirecting.HttpPort(), 0, false));
  EXPECT_EQ(ThrownClass([&] { redirected.GetRSSFeed(EntryUser(), u"/moved", kTimeout); }), "ServerError");
  EXPECT_EQ(redirecting.Log().Size(), 1u);
  EXPECT_EQ(other.Log().Size(), 0u) << "the credentials never reach another listener";
  redirecting.Stop();
  other.Stop();
}

TEST_F(FeedTest, AFeedServedWithoutAuthorityOrAsAnotherTypeFails) {
  const std::u16string address = Subscribe();
  InformationServer client = Client();
  Faults().Set("/rss/feed.xml", devicesim::Fault::WithStatus(403));
  EXPECT_EQ(ThrownClass([&] { client.GetRSSFeed(EntryUser(), address, kTimeout); }), "NoAuthority");
  Faults().Set("/rss/feed.xml", devicesim::Fault::Do(devicesim::FaultAction::WrongType));
  EXPECT_EQ(ThrownClass([&] { client.GetRSSFeed(EntryUser(), address, kTimeout); }), "HTTP::InvalidResponse");
}

std::string Channel(const std::string& children) {
  return "<rss version=\"2.0\"><channel>" + children + "</channel></rss>";
}

std::string Item(const std::string& guid, const std::string& description = "plain words",
                 const std::string& pubDate = "Thu, 17 Dec 2026 03:10:06 GMT") {
  return "<item><title>t" + guid + "</title><description>" + description + "</description><category>FAX</category>" +
         "<guid>" + guid + "</guid><pubDate>" + pubDate + "</pubDate></item>";
}

const std::string kTitle = "<title>Device</title>";
const std::string kLink = "<link>/</link>";
const std::string kDate = "<lastBuildDate>Thu, 17 Dec 2026 03:10:06 GMT</lastBuildDate>";

TEST(AnalyzeRSSFeedTest, Cases) {
  const struct {
    const char* name;
    std::string document;
    std::string expected;            // the thrown class, or "none"
    std::vector<std::string> guids;  // when none is thrown
    std::vector<std::string> links;
  } cases[] = {
      {"two items", Channel(kTitle + kLink + kDate + Item("1") + Item("2")), "none", {"1", "2"}, {"", ""}},
      {"no item", Channel(kTitle + kLink + kDate), "none", {}, {}},
      {"link after the first item", Channel(kTitle + Item("1") + kLink + kDate + Item("2")), "InvalidRSSFeed", {}, {}},
      {"no channel", "<rss><title>x</title></rss>", "InvalidRSSFeed", {}, {}},
      {"no build date", Channel(kTitle + kLink + Item("1")), "InvalidRSSFeed", {}, {}},
      {"href of the first link",
       Channel(kTitle + kLink + kDate +
               Item("1", "&lt;a href=\"/thumbnail.jpg?doc=D1\"&gt;&lt;img src=\"/i.jpg\"/&gt;&lt;/a&gt;")),
       "none",
       {"1"},
       {"/thumbnail.jpg?doc=D1"}},
      {"a first link without href",
       Channel(kTitle + kLink + kDate +
               Item("1", "&lt;p&gt;&lt;a name=\"x\"&gt;x&lt;/a&gt;&lt;a href=\"/y\"&gt;y&lt;/a&gt;&lt;/p&gt;")),
       "none",
       {"1"},
       {""}},
      {"one bad publication date",
       Channel(kTitle + kLink + kDate + Item("1") + Item("2", "w", "yesterday")),
       "InvalidRSSFeed",
       {},
       {}},
      {"bad build date",
       Channel(kTitle + kLink + "<lastBuildDate>soon</lastBuildDate>" + Item("1")),
       "InvalidRSSFeed",
       {},
       {}},
      {"item without description",
       Channel(kTitle + kLink + kDate +
               "<item><title>t</title><category>c</category><guid>g</guid><pubDate>Thu, 17 Dec 2026 03:10:06 "
               "GMT</pubDate></item>"),
       "InvalidContentType",
       {},
       {}},
  };
  for (const auto& c : cases) {
    Watchpost::HTTP::XML::Parser parser;
    ASSERT_TRUE(parser.Parse(std::vector<std::uint8_t>(c.document.begin(), c.document.end()))) << c.name;
    std::unique_ptr<RSS::RSSFeed> feed;
    EXPECT_EQ(ThrownClass([&] { feed = AnalyzeRSSFeed()(parser); }), c.expected) << c.name;
    if (!feed) continue;
    std::vector<std::string> guids, links;
    for (const RSS::Item& item : feed->GetItemList()) {
      guids.push_back(item.GetGuid());
      links.push_back(item.GetDescription());
    }
    EXPECT_EQ(guids, c.guids) << c.name;
    EXPECT_EQ(links, c.links) << c.name;
    EXPECT_EQ(feed->GetTitle(), "Device");
  }
}

// A device's texts are short; what is kept of longer ones is bounded (a character across the bound
// is not split), so that the data file holding the feed and its events always loads again.
TEST(AnalyzeRSSFeedTest, LongTextsAreKeptToTheirBound) {
  const std::string title = std::string(RSS::kKeptTextBytes - 1, 't') + "\xC3\xA9" + std::string(780000, 'x');
  const std::string document =
      Channel("<title>" + title + "</title>" + kLink + kDate + "<item><title>" + title +
              "</title><description>d</description><category>" + std::string(780000, 'c') +
              "</category><guid>g</guid><pubDate>Thu, 17 Dec 2026 03:10:06 GMT</pubDate></item>");
  Watchpost::HTTP::XML::Parser parser;
  ASSERT_TRUE(parser.Parse(std::vector<std::uint8_t>(document.begin(), document.end())));
  const std::unique_ptr<RSS::RSSFeed> feed = AnalyzeRSSFeed()(parser);
  ASSERT_EQ(feed->GetItemList().size(), 1u);
  EXPECT_EQ(feed->GetTitle(), std::string(RSS::kKeptTextBytes - 1, 't'));
  EXPECT_EQ(feed->GetItemList()[0].GetTitle(), std::string(RSS::kKeptTextBytes - 1, 't'));
  EXPECT_EQ(feed->GetItemList()[0].GetCategory(), std::string(RSS::kKeptTextBytes, 'c'));
  EXPECT_EQ(feed->GetItemList()[0].GetGuid(), "g");
}

}  // namespace
}  // namespace Watchpost::IS::testing
