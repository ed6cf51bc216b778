// The simulator's feed and document side, asked as a plain HTTP client would.
#include <gtest/gtest.h>

#include "devicesim/information_server.h"
#include "devicesim/xml_reader.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using testing::HttpCall;
using testing::Send;

class InformationServerTest : public testing::SimulatorFixture {
 protected:
  // Two users with different passwords let the tests tell three refusals apart: no login, a wrong
  // password, and a valid login that belongs to someone else.
  void Configure(Simulator& sim) override {
    sim.GetDevice().Update([](DeviceState& state) {
      state.users.push_back({"alice", "pw-a", "Alice", "staff"});
      state.users.push_back({"bob", "pw-b", "Bob", "staff"});
    });
  }

  // Left at their defaults, user and password are empty, which is the anonymous request in these
  // tests.
  HttpCall Get(const std::string& target, const std::string& user = "", const std::string& password = "") {
    HttpCall call;
    call.method = "GET";
    call.url = HttpUrl(target);
    call.contentType = "";
    call.user = user;
    call.password = password;
    return call;
  }
};

TEST_F(InformationServerTest, AFeedIsServedOnlyToItsOwnUser) {
  AddDocument(GetDevice(), {"D1", "alice", "image/jpeg", "x", false});
  const std::string first = AddFeedItem(GetDevice(), "alice", "Fax", "FAX", "D1");
  const std::string second = AddFeedItem(GetDevice(), "alice", "Done", "PRINT", "");
  EXPECT_NE(first, second);
  // Fills bob's feed exactly to the limit. Alice's two items must still be there afterwards, so
  // the limit has to count per user and not over all feeds together.
  for (std::size_t i = 0; i < kFeedItemLimit; ++i) AddFeedItem(GetDevice(), "bob", "n", "c", "");

  EXPECT_EQ(Send(Get(FeedPath("alice"))).status, 401);
  EXPECT_EQ(Send(Get(FeedPath("alice"), "bob", "pw-b")).status, 401) << "another user's credentials";
  EXPECT_EQ(Send(Get(FeedPath("alice"), "alice", "wrong")).status, 401);
  const auto reply = Send(Get(FeedPath("alice"), "alice", "pw-a"));
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.Header("Content-Type"), "text/xml");
  EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
  std::string error;
  const auto feed = ParseXml(reply.body, error);
  ASSERT_TRUE(feed) << error;
  const Element* channel = feed->Child("channel");
  ASSERT_NE(channel, nullptr);
  std::vector<std::string> names;
  for (const Element& child : channel->children) names.push_back(child.name);
  // The exact order matters below: three channel fields come first, so the first item is
  // children[3].
  EXPECT_EQ(names, (std::vector<std::string>{"title", "link", "lastBuildDate", "item", "item"}));
  EXPECT_EQ(channel->children[3].ChildText("guid"), first) << "oldest first";
  EXPECT_EQ(channel->children[3].ChildText("description"),
            "<a href=\"" + ThumbnailPath("D1") + "\"><img src=\"" + ThumbnailPath("D1") + "\" alt=\"thumbnail\"/></a>");

  // Exactly kFeedItemLimit items still fit; the next AddFeedItem goes one over and must leave the
  // size unchanged.
  GetDevice().Read(
      [&](const DeviceState& state) { EXPECT_EQ(state.informationServer.feeds.at("bob").size(), kFeedItemLimit); });
  AddFeedItem(GetDevice(), "bob", "n", "c", "");
  GetDevice().Read([&](const DeviceState& state) {
    EXPECT_EQ(state.informationServer.feeds.at("bob").size(), kFeedItemLimit) << "the oldest drops out";
  });
}

TEST_F(InformationServerTest, DocumentsAndThumbnails) {
  AddDocument(GetDevice(), {"D1", "alice", "application/pdf", "%PDF", false});
  EXPECT_EQ(Send(Get(ThumbnailPath("D1"))).status, 401);
  // Bob's login is valid, so the answer is 404 instead of the 401 an anonymous request gets.
  EXPECT_EQ(Send(Get(ThumbnailPath("D1"), "bob", "pw-b")).status, 404) << "not bob's document";
  const auto thumbnail = Send(Get(ThumbnailPath("D1") + "&ifm=1", "alice", "pw-a"));
  EXPECT_EQ(thumbnail.Header("Content-Type"), "image/jpeg");
  // FF D8 opens a JPEG. The stored document is a PDF, so its own bytes cannot have been passed
  // through as the thumbnail.
  EXPECT_EQ(thumbnail.body.substr(0, 2), "\xFF\xD8");

  // This request carries no login and still gets the document, while the IFM=2 request with ISR=0
  // further down is answered 401.
  const auto document = Send(Get("/watchpost.htm?IFM=1&DC=D1&UN=alice&ISR=1"));
  EXPECT_EQ(document.status, 200);
  EXPECT_EQ(document.Header("Content-Type"), "application/pdf");
  EXPECT_EQ(document.body, "%PDF");
  // Update hands back the lambda's result. The document was added unread, and it must still exist
  // here because the pointer from FindDocument is dereferenced unchecked; the IFM=5 request that
  // removes it therefore comes later.
  EXPECT_TRUE(GetDevice().Update([](DeviceState& state) { return state.informationServer.FindDocument("D1")->read; }));
  for (const char* mode : {"3", "4"})
    EXPECT_EQ(Send(Get(std::string("/watchpost.htm?IFM=") + mode + "&UN=alice")).Header("Content-Type"), "text/html");
  EXPECT_EQ(Send(Get("/watchpost.htm?IFM=2&DC=D1&UN=alice&ISR=0")).status, 401);
  // Bob's credentials are good but UN names alice, so the login has to match the user in the
  // query.
  EXPECT_EQ(Send(Get("/watchpost.htm?IFM=5&DC=D1&UN=alice", "bob", "pw-b")).status, 401);
  EXPECT_EQ(Send(Get("/watchpost.htm?IFM=5&DC=D1&UN=alice", "alice", "pw-a")).status, 200);
  GetDevice().Read([](const DeviceState& state) {
    EXPECT_TRUE(state.informationServer.documents.empty());
    // One entry after two IFM=5 requests: the refused one leaves no record.
    ASSERT_EQ(state.informationServer.deletions.size(), 1u);
    EXPECT_EQ(state.informationServer.deletions[0].user, "alice");
  });
}

}  // namespace
}  // namespace devicesim
