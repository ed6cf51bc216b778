/*
 * Builds the feed model from a parsed reply: CHANNEL is searched in the whole tree, its own
 * elements and the items one level below it. An exception on an element or item leaves the caller
 * without a partial feed, and validity is judged once all parts are in place.
 */
#include "IS/AnalyzeRSSFeed.h"

#include <string>

#include "IS/Errors.h"

namespace Watchpost::IS {

using Watchpost::HTTP::XML::Parser;

std::unique_ptr<RSS::RSSFeed> AnalyzeRSSFeed::operator()(const Parser& reply) const {
  const Parser::Iterator channel = reply.Find("CHANNEL");
  if (channel == Parser::Iterator()) BOOST_THROW_EXCEPTION(InvalidRSSFeed());
  std::string title = RSS::KeptText(FindFeedElement(channel, "TITLE")->GetString());
  std::string link = RSS::KeptText(FindFeedElement(channel, "LINK")->GetString());
  std::string date = RSS::KeptText(FindFeedElement(channel, "LASTBUILDDATE")->GetString());

  RSS::ItemList items;
  AnalyzeItem analyzeItem;
  // Every child from the first ITEM on is an item, whatever its name.
  for (auto child = Watchpost::HTTP::XML::Find({"ITEM"}, channel); child != Parser::Iterator(); ++child)
    items.push_back(analyzeItem(child));

  auto feed = std::make_unique<RSS::RSSFeed>(std::move(title), std::move(link), std::move(date), std::move(items));
  if (!feed->IsValid()) BOOST_THROW_EXCEPTION(InvalidRSSFeed());
  return feed;
}

}  // namespace Watchpost::IS
