#pragma once

// Writes a command's tree as the UTF-8 XML document of a request: the declaration and CR LF, the
// elements without indentation, a closing CR LF. Texts go through the codec (to UTF-8, then
// escaped); marked texts are scrambled with the key text when there is one.
#include <string>
#include <string_view>

#include "mem_xml_file.h"
#include "xml_node.h"

namespace xwire {

enum class MarkedText {
  Scramble,  // the request as sent
  Mask,      // the request as the trace log shows it: marked texts as "***"
};

// Throws CodecFailure naming the failing codec function, or Failure(160) for an attribute text
// that would change the document's structure.
void WriteXmlTree(const CXmlNode& root, std::string_view keyText, MarkedText marked, CMemXmlFile& out);

// Whether a raw attribute text is a list of name="value" (or 'value') pairs whose values hold no
// markup, so that writing it inside a start tag cannot change the document's structure.
bool IsSafeAttributeText(std::string_view text);

}  // namespace xwire
