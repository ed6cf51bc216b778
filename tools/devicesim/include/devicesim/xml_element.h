#pragma once

// A generic XML element tree: what the simulator reads from request documents and writes as
// answers. Names and texts are UTF-8; attributes keep their document order.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devicesim {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // character data directly inside the element
  std::vector<Element> children;

  Element() = default;
  explicit Element(std::string elementName, std::string elementText = {})
      : name(std::move(elementName)), text(std::move(elementText)) {}

  // Appends a child and returns it, so that answers can be built in a few lines.
  Element& Add(std::string childName, std::string childText = {});

  // The first direct child of that name (names compare exactly), or nullptr.
  const Element* Child(std::string_view childName) const;
  // The text of that child; empty when there is none.
  std::string ChildText(std::string_view childName) const;
  // The first element of that name in document order below this one, or nullptr.
  const Element* Find(std::string_view descendantName) const;
  // The attribute's value; empty when absent.
  std::string Attribute(std::string_view attributeName) const;
};

}  // namespace devicesim
