#pragma once

// The body of a request to a CGI path: an XML document sent as the whole body, or a
// multipart/form-data body whose part "datafile" holds the document, beside other parts such as
// an uploaded file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/multipart.h"
#include "devicesim/xml_element.h"
#include "devicesim/xml_reader.h"

namespace devicesim {

inline constexpr std::string_view kDocumentPartName = "datafile";

struct RequestLimits {
  XmlLimits xml;
  MultipartLimits multipart;
};

struct RequestBody {
  std::optional<Element> document;  // absent for an empty body or a form without "datafile"
  std::vector<FormPart> parts;      // the form's parts, "datafile" included; empty for a plain body

  const FormPart* Part(std::string_view name) const;  // the part of that name
};

// A multipart/form-data body carries the document in its "datafile" part (two parts of one name
// are refused); any other body is the document itself and must come as application/xml or
// text/xml. An empty body carries no document, whatever its type.
std::optional<RequestBody> ParseRequestBody(std::string_view contentType, std::string_view body, std::string& error,
                                            const RequestLimits& limits = {});

}  // namespace devicesim
