#pragma once

// Reads an XML document from outside bytes into an Element tree. Strict: the document must be
// well formed; document type declarations (and with them entity definitions) are refused, and
// size, depth and element count are bounded.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "devicesim/xml_element.h"

namespace devicesim {

struct XmlLimits {
  std::size_t maxBytes = 4u << 20;
  int maxDepth = 32;
  std::size_t maxElements = 65536;
};

// The root element, or nothing with `error` saying why (and where).
std::optional<Element> ParseXml(std::string_view bytes, std::string& error, const XmlLimits& limits = {});

}  // namespace devicesim
