#pragma once

// Reading a reply once the XML command library has parsed it into its element tree: finding
// elements by name, walking a path of names down from an element, iterating over siblings, and
// reading an element's text, number or start-tag attributes. Elements are known by their index
// in TagNames, matched without regard to case; an element not in the table has the empty tag.
// Handles and iterators are valid while their parser lives.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HTTP/Mcmd.h"

namespace Watchpost::HTTP::XML {

using AttributeMap = std::map<std::string, std::string>;

class Node {
 public:
  explicit Node(HXMLNODE handle = nullptr) : handle_(handle) {}

  // The table's upper-case name of the element; empty for a name not in the table.
  std::string GetTag() const;
  // InvalidContentType for an element without text.
  std::string GetString() const;
  // InvalidContentType for text that is not a decimal number.
  long GetDecimal() const;
  // The attributes of the element's start tag (ParseAttributes).
  AttributeMap GetAttributes() const;

  HXMLNODE Get() const { return handle_; }

 private:
  HXMLNODE handle_;
};

class Parser {
 public:
  // A position among siblings; the end has a null handle. Equal when the handles are.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Node;
    using difference_type = std::ptrdiff_t;
    using pointer = const Node*;
    using reference = const Node&;

    Iterator() = default;
    // The element's place among its parent's children (0 without a parent); null: the end.
    explicit Iterator(Node node);
    Iterator(Node node, int index) : node_(node), index_(index) {}

    const Node& operator*() const { return node_; }
    const Node* operator->() const { return &node_; }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return node_.Get() == other.node_.Get(); }
    int Index() const { return index_; }

   private:
    Node node_;
    int index_ = 0;
  };

  Parser();

  // False at once for no bytes; otherwise replaces the tree by the bytes' and says whether they
  // parsed.
  bool Parse(const std::vector<std::uint8_t>& bytes);
  // The first element of that name in document order; the end when there is none.
  Iterator Find(std::string_view name) const;

  HXMLCMD Get() const { return mcmd_->Get(); }

 private:
  McmdPtr mcmd_;
};

// Names, one per level below a start element.
using Path = std::vector<std::string>;

// Each name selects the first child of that name one level below the previous match; the start
// itself is never compared, and a missing level gives the end.
Parser::Iterator Find(const Path& path, Parser::Iterator start);

// The attributes of a start tag's attribute text: name (letters and digits), optional blanks,
// "=", optional blanks, a double-quoted value of at least one character. Values are trimmed and
// their runs of whitespace become one blank; a later name replaces an earlier one. Anything else
// is skipped. Linear in the text.
AttributeMap ParseAttributes(std::string_view text);

}  // namespace Watchpost::HTTP::XML
