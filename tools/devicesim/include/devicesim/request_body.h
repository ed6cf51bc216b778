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

  const FormPart* Part(std::string_view name) const;  // the first part of that name
};

// Any Content-Type but multipart/form-data carries the document as the whole body (clients send
// XML as application/xml, text/xml or as a form's default type alike).
std::optional<RequestBody> ParseRequestBody(std::string_view contentType, std::string_view body, std::string& error,
                                            const RequestLimits& limits = {});

}  // namespace devicesim
