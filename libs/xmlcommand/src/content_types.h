#pragma once

// HttpXmlContentType: the codes of the content types the library sends and recognises.
#include <string_view>

#include "tavxwire/tavxwire.h"

namespace xwire {

inline constexpr std::string_view kMultipartBoundary = "------Tideway";

// The text of a code; "application/octet-stream" for a code without a row.
std::string_view ContentTypeText(int code);
// The code of a file by its extension (without regard to case); HTTPXML_TYPE_UNKNOWN for none or
// an unknown one.
int ContentTypeOfFile(std::string_view path);
// The code of a reply's whole Content-Type value (without regard to case); HTTPXML_TYPE_UNKNOWN
// for anything else, parameters such as a character set included.
int ContentTypeOfReply(std::string_view value);

}  // namespace xwire
