#pragma once

// Writes an answer document in the form the device sends: the declaration
// <?xml version="1.0" encoding="UTF-8"?> and CR LF, the elements with no indentation or line
// breaks between them, and a closing CR LF.
#include <string>
#include <string_view>

#include "devicesim/xml_element.h"

namespace devicesim {

std::string WriteXmlDocument(const Element& root);

// Escapes a text or attribute value: the five markup characters as entities, control bytes as
// character references, and the blanks the suite's reply reader would fold away (leading,
// trailing and repeated ones) as &#x20;, so that every text reads back unchanged.
std::string EscapeXmlText(std::string_view text);

}  // namespace devicesim
