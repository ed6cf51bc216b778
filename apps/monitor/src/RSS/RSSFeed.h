#pragma once

// The model of a device's event feed, apart from its XML: items, the feed, whether its times are
// usable, and which items of a fresh feed are new against the one read before.
#include <cstddef>
#include <string>
#include <vector>

#include "bramble/cloner.h"

namespace Watchpost::RSS {

// One feed item. `description` is the href of the first link in the item's description (empty
// when there is none); `guid` is its identity when feeds are compared; `pub` an RFC 822 time.
class Item {
 public:
  Item(std::string title, std::string description, std::string category, std::string guid, std::string pub);

  const std::string& GetTitle() const { return title_; }
  const std::string& GetDescription() const { return description_; }
  const std::string& GetCategory() const { return category_; }
  const std::string& GetGuid() const { return guid_; }
  const std::string& GetPub() const { return pub_; }

  // True when `pub` parses; builds no time and throws nothing.
  bool HasValidTime() const;

  bool operator==(const Item& other) const = default;

 private:
  std::string title_;
  std::string description_;
  std::string category_;
  std::string guid_;
  std::string pub_;
};

using ItemList = std::vector<Item>;

class RSSFeed {
 public:
  RSSFeed();
  RSSFeed(std::string title, std::string link, std::string date, ItemList items);

  const std::string& GetTitle() const;
  const std::string& GetLink() const;
  const std::string& GetDate() const;
  const ItemList& GetItemList() const;

  // The channel's date and every item's time parse.
  bool IsValid() const;

  bool operator==(const RSSFeed& other) const;

 private:
  struct Pimpl;
  bramble::cloner<Pimpl> pimpl_;
};

// What the monitor keeps of a feed, so that the database file that holds the latest feed and the
// events made from it stays within what is read back: each text of the channel and of an item at
// most kKeptTextBytes (cut before a UTF-8 sequence that does not fit), and of the latest feed the
// last kKeptItems items (the newest; only the last one is compared with the next feed).
inline constexpr std::size_t kKeptTextBytes = 2048;
inline constexpr std::size_t kKeptItems = 100;
std::string KeptText(std::string text);
RSSFeed KeptItems(const RSSFeed& feed);

// The position in `fresh`'s items from which on they are new: right after the last occurrence of
// the previous feed's last guid, or the start when there is none (or the previous feed is empty).
ItemList::const_iterator FindNewItems(const RSSFeed& previous, const RSSFeed& fresh);

}  // namespace Watchpost::RSS
