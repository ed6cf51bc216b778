/*
 * Holds a feed's channel texts and items, cuts them down for keeping, and finds where a fresh feed
 * goes on from the previous one. A feed has no setters, so trimming builds a new one. Trimming
 * keeps the tail of the list, so the last guid, which the search for new items starts from,
 * survives it.
 */
#include "RSS/RSSFeed.h"

#include <algorithm>

#include "RSS/EventTime.h"

namespace Watchpost::RSS {

Item::Item(std::string title, std::string description, std::string category, std::string guid, std::string pub)
    : title_(std::move(title)),
      description_(std::move(description)),
      category_(std::move(category)),
      guid_(std::move(guid)),
      pub_(std::move(pub)) {}

bool Item::HasValidTime() const { return IsValidTimeString(pub_); }

struct RSSFeed::Pimpl {
  std::string title;
  std::string link;
  std::string date;
  ItemList items;
};

RSSFeed::RSSFeed() : pimpl_(new Pimpl) {}

RSSFeed::RSSFeed(std::string title, std::string link, std::string date, ItemList items)
    : pimpl_(new Pimpl{std::move(title), std::move(link), std::move(date), std::move(items)}) {}

const std::string& RSSFeed::GetTitle() const { return pimpl_->title; }
const std::string& RSSFeed::GetLink() const { return pimpl_->link; }
const std::string& RSSFeed::GetDate() const { return pimpl_->date; }
const ItemList& RSSFeed::GetItemList() const { return pimpl_->items; }

bool RSSFeed::IsValid() const {
  if (!IsValidTimeString(pimpl_->date)) return false;
  // With no items this is true, so the channel date alone decides.
  return std::all_of(pimpl_->items.begin(), pimpl_->items.end(), [](const Item& item) { return item.HasValidTime(); });
}

bool RSSFeed::operator==(const RSSFeed& other) const {
  return pimpl_->title == other.pimpl_->title && pimpl_->link == other.pimpl_->link &&
         pimpl_->date == other.pimpl_->date && pimpl_->items == other.pimpl_->items;
}

std::string KeptText(std::string text) {
  if (text.size() <= kKeptTextBytes) return text;
  // text[size] is the first byte dropped. While it is a continuation byte, the cut would split a
  // character, so it moves back: a three-byte character at 2046 to 2048 gives a cut at 2046.
  std::size_t size = kKeptTextBytes;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  text.resize(size);
  return text;
}

RSSFeed KeptItems(const RSSFeed& feed) {
  const ItemList& items = feed.GetItemList();
  if (items.size() <= kKeptItems) return feed;
  // Of 130 items, those at index 30 to 129 stay, in their order.
  return RSSFeed(feed.GetTitle(), feed.GetLink(), feed.GetDate(), ItemList(items.end() - kKeptItems, items.end()));
}

ItemList::const_iterator FindNewItems(const RSSFeed& previous, const RSSFeed& fresh) {
  const ItemList& items = fresh.GetItemList();
  if (previous.GetItemList().empty()) return items.begin();
  const std::string& last = previous.GetItemList().back().GetGuid();
  const auto found =
      std::find_if(items.rbegin(), items.rend(), [&](const Item& item) { return item.GetGuid() == last; });
  // base() of a reverse iterator points one past the match: with guids a, b, c and last guid b it
  // gives c, and with last guid c it gives end(), nothing new.
  return found == items.rend() ? items.begin() : found.base();
}

}  // namespace Watchpost::RSS
