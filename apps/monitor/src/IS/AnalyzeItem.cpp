/*
 * Turns one ITEM element into a feed item by reading the texts of its direct children in a fixed
 * order. The link takes a second parse: the description's text is itself markup, which goes
 * through the fragment parser, and the first A found there supplies the href. FindFeedElement
 * serves the channel's elements as well.
 */
#include <string>
#include <vector>

#include "IS/AnalyzeRSSFeed.h"
#include "IS/Errors.h"

namespace Watchpost::IS {
using Watchpost::HTTP::XML::Parser;

Parser::Iterator FindFeedElement(const Parser::Iterator& parent, const char* name) {
  const auto found = Watchpost::HTTP::XML::Find({name}, parent);
  if (found == Parser::Iterator()) BOOST_THROW_EXCEPTION(InvalidRSSFeed());
  return found;
}

// The href of the first A element of the description's markup; empty when there is none.
std::string AnalyzeItem::DocumentLink(const Parser::Iterator& item) {
  const auto description = Watchpost::HTTP::XML::Find({"DESCRIPTION"}, item);
  const std::string text =
      Watchpost::HTTP::XML::Node(description == Parser::Iterator() ? nullptr : description->Get()).GetString();
  // Text without a tag holds no A element: needs no parser.
  if (text.find('<') == std::string::npos) return {};
  if (!fragment_) fragment_.emplace();
  // A description that does not parse costs the item its link, not the whole feed its analysis.
  if (!fragment_->Parse(std::vector<std::uint8_t>(text.begin(), text.end()))) return {};
  const auto anchor = fragment_->Find("A");
  if (anchor == Parser::Iterator()) return {};
  const auto attributes = anchor->GetAttributes();
  // ParseAttributes keeps names as written, so the key matches lower-case href exactly.
  const auto href = attributes.find("href");
  return href == attributes.end() ? std::string() : href->second;
}

RSS::Item AnalyzeItem::operator()(const Parser::Iterator& item) {
  std::string title = RSS::KeptText(FindFeedElement(item, "TITLE")->GetString());
  std::string link = RSS::KeptText(DocumentLink(item));
  std::string category = RSS::KeptText(FindFeedElement(item, "CATEGORY")->GetString());
  std::string guid = RSS::KeptText(FindFeedElement(item, "GUID")->GetString());
  std::string pub = RSS::KeptText(FindFeedElement(item, "PUBDATE")->GetString());
  return RSS::Item(std::move(title), std::move(link), std::move(category), std::move(guid), std::move(pub));
}

}  // namespace Watchpost::IS
