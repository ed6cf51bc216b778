/*
 * Builds and searches a tree of XML elements held by value. Lookups compare names exactly as
 * stored, including any prefix.
 */
#include "devicesim/xml_element.h"

namespace devicesim {

Element& Element::Add(std::string childName, std::string childText) {
  return children.emplace_back(std::move(childName), std::move(childText));
}

const Element* Element::Child(std::string_view childName) const {
  for (const Element& child : children)
    if (child.name == childName) return &child;
  return nullptr;
}

std::string Element::ChildText(std::string_view childName) const {
  const Element* child = Child(childName);
  // A missing child and an empty one look the same here; use Child to tell them apart.
  return child ? child->text : std::string();
}

const Element* Element::Find(std::string_view descendantName) const {
  for (const Element& child : children) {
    if (child.name == descendantName) return &child;
    // Searches depth first, so a match deep in an earlier child wins over a later direct child.
    if (const Element* found = child.Find(descendantName)) return found;
  }
  return nullptr;
}

std::string Element::Attribute(std::string_view attributeName) const {
  for (const auto& [name, value] : attributes)
    if (name == attributeName) return value;
  return {};
}

}  // namespace devicesim
