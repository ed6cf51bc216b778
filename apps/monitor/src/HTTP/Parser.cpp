/*
 * Wraps the library's element tree for reading replies: a Parser keeps the command object that
 * holds the tree, and Nodes and Iterators are bare handles into it. A reply is parsed first;
 * Parser::Find then looks through the whole tree by table index, while the free Find steps down
 * one level per name, and an Iterator goes on among siblings. A copied Parser shares its command
 * object with the original, so both see the same tree.
 */
#include "HTTP/Parser.h"

#include "HTTP/Errors.h"
#include "HTTP/TagNames.h"

namespace Watchpost::HTTP::XML {
namespace {

// Whitespace of the default ("C") locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Blanks are only noted and then written before the next visible character, so leading and
// trailing ones vanish and a run shrinks to one: "  a   b " becomes "a b".
std::string Normalized(std::string_view value) {
  std::string out;
  bool pendingBlank = false;
  for (const char c : value) {
    if (IsSpace(c)) {
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string Node::GetTag() const { return std::string(TagName(HttpXmlNodeGetTag(handle_))); }

std::string Node::GetString() const {
  const char* text = HttpXmlNodeGetText(handle_);
  if (!text) BOOST_THROW_EXCEPTION(InvalidContentType());
  return text;
}

long Node::GetDecimal() const {
  int value = 0;
  if (!HttpXmlNodeGetInt(handle_, &value)) BOOST_THROW_EXCEPTION(InvalidContentType());
  return value;
}

AttributeMap Node::GetAttributes() const {
  const char* text = HttpXmlNodeGetAttr(handle_);
  return ParseAttributes(text ? text : "");
}

Parser::Iterator::Iterator(Node node) : node_(node) {
  const HXMLNODE parent = HttpXmlNodeGetParent(node.Get());
  if (!node.Get() || !parent) return;
  const int count = HttpXmlNodeGetChildCount(parent);
  for (int index = 0; index < count; ++index)
    if (HttpXmlNodeGetChild(parent, index) == node.Get()) {
      index_ = index;
      return;
    }
}

// The index is kept beside the handle, so a step needs no search among the siblings. The last
// child, or an element without a parent (count 1, index 0), turns into the end iterator.
Parser::Iterator& Parser::Iterator::operator++() {
  const HXMLNODE parent = HttpXmlNodeGetParent(node_.Get());
  const int count = parent ? HttpXmlNodeGetChildCount(parent) : 1;
  if (index_ + 1 >= count) {
    *this = Iterator();
    return *this;
  }
  ++index_;
  node_ = Node(HttpXmlNodeGetChild(parent, index_));
  return *this;
}

Parser::Parser() : mcmd_(std::make_shared<Mcmd>()) {}

bool Parser::Parse(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return false;
  HttpXmlCmdReset(Get());
  return HttpXmlCmdParseResponse(Get(), bytes.data(), static_cast<unsigned>(bytes.size())) != 0;
}

Parser::Iterator Parser::Find(std::string_view name) const {
  return Iterator(Node(HttpXmlCmdFindFirst(Get(), TagIndex(name))));
}

Parser::Iterator Find(const Path& path, Parser::Iterator start) {
  Parser::Iterator current = start;
  // An empty path gives the start back. For {"ITEM", "TITLE"} the first ITEM below the start is
  // fixed before TITLE is looked for; a later ITEM is not tried when that one has no TITLE.
  for (const std::string& name : path) {
    if (current == Parser::Iterator()) return current;
    // Compared by name, as GetTag gives it: a name outside the table matches no element, and the
    // empty name the elements outside it.
    const HXMLNODE parent = current->Get();
    const int count = HttpXmlNodeGetChildCount(parent);
    current = Parser::Iterator();
    for (int index = 0; index < count; ++index) {
      const HXMLNODE child = HttpXmlNodeGetChild(parent, index);
      if (!child) break;
      if (TagName(HttpXmlNodeGetTag(child)) == name) {
        current = Parser::Iterator(Node(child), index);
        break;
      }
    }
  }
  return current;
}

AttributeMap ParseAttributes(std::string_view text) {
  AttributeMap attributes;
  std::size_t at = 0;
  const std::size_t size = text.size();
  while (at < size) {
    if (!IsAlnum(text[at])) {
      ++at;
      continue;
    }
    // A start inside this run of letters and digits fails where the run's own start fails, so a
    // failed attempt resumes after the run.
    const std::size_t nameBegin = at;
    while (at < size && IsAlnum(text[at])) ++at;
    const std::size_t nameEnd = at;
    std::size_t p = at;
    while (p < size && IsSpace(text[p])) ++p;
    // The scan resumes at the end of the name, not at p, so what follows is still looked at: in a
    // b="x" the a fails and b is matched.
    if (p >= size || text[p] != '=') continue;
    ++p;
    while (p < size && IsSpace(text[p])) ++p;
    if (p >= size || text[p] != '"') continue;
    const std::size_t close = text.find('"', p + 1);
    if (close == std::string_view::npos) break;  // no quote left: no later match either
    if (close == p + 1) continue;                // an empty value is no match
    attributes[std::string(text.substr(nameBegin, nameEnd - nameBegin))] =
        Normalized(text.substr(p + 1, close - p - 1));
    at = close + 1;
  }
  return attributes;
}

}  // namespace Watchpost::HTTP::XML
