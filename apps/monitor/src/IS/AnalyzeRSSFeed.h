#pragma once

// Turns a fetched feed, parsed by the XML command library, into the feed model. The channel needs
// TITLE, LINK and LASTBUILDDATE; every child of the channel from its first ITEM on is an item and
// needs TITLE, CATEGORY, GUID and PUBDATE; an item's link is the href of the first A in the markup
// of its DESCRIPTION (empty when there is none or the text is no markup). A missing element or a
// time that is not RFC 822 refuses the whole feed with IS::InvalidRSSFeed; an element whose text
// cannot be read gives HTTP::InvalidContentType. Texts are kept to RSS::KeptText.
#include <memory>
#include <optional>
#include <string>

#include "HTTP/Parser.h"
#include "RSS/RSSFeed.h"

namespace Watchpost::IS {

// One analyser serves the items of a feed: the markup of their descriptions goes through one
// fragment parser, made at the first markup (each parser the library makes looks at its log switch
// on disk).
class AnalyzeItem {
 public:
  RSS::Item operator()(const Watchpost::HTTP::XML::Parser::Iterator& item);

 private:
  std::string DocumentLink(const Watchpost::HTTP::XML::Parser::Iterator& item);

  std::optional<Watchpost::HTTP::XML::Parser> fragment_;
};

class AnalyzeRSSFeed {
 public:
  std::unique_ptr<RSS::RSSFeed> operator()(const Watchpost::HTTP::XML::Parser& reply) const;
};

// The element one level below `parent`; IS::InvalidRSSFeed when there is none.
Watchpost::HTTP::XML::Parser::Iterator FindFeedElement(const Watchpost::HTTP::XML::Parser::Iterator& parent,
                                                       const char* name);

}  // namespace Watchpost::IS
