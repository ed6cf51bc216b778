/*
 * Splits a request body into its form parts and parses the XML document it carries. The document
 * is either the whole body or the content of one named form part, and both ways end in the same
 * XML parse. A body without a document is a valid result, while a refused one gives nothing and
 * leaves the reason in the error text.
 */
#include "devicesim/request_body.h"

#include <set>

#include "header_value.h"

namespace devicesim {
namespace {

// The media types a whole-body XML document comes with (parameters such as a charset allowed).
bool IsXmlContentType(std::string_view contentType) {
  const auto parsed = ParseHeaderValue(contentType);
  return parsed && (parsed->token == "application/xml" || parsed->token == "text/xml");
}

}  // namespace

const FormPart* RequestBody::Part(std::string_view name) const {
  for (const FormPart& part : parts)
    if (part.name == name) return &part;
  return nullptr;
}

std::optional<RequestBody> ParseRequestBody(std::string_view contentType, std::string_view body, std::string& error,
                                            const RequestLimits& limits) {
  error.clear();
  RequestBody parsed;
  std::string_view documentBytes = body;
  if (IsMultipartFormData(contentType)) {
    const auto boundary = MultipartBoundary(contentType);
    if (!boundary) {
      error = "multipart/form-data without a usable boundary";
      return std::nullopt;
    }
    auto parts = ParseMultipart(body, *boundary, error, limits.multipart);
    if (!parts) return std::nullopt;
    // The device reads each part by its name: two of one name leave it unclear which is meant.
    std::set<std::string_view> names;
    for (const FormPart& part : *parts) {
      if (!names.insert(part.name).second) {
        error = "the form has two parts named \"" + part.name + "\"";
        return std::nullopt;
      }
    }
    parsed.parts = std::move(*parts);
    const FormPart* datafile = parsed.Part(kDocumentPartName);
    // This view points into parsed.parts, so the parts must stay unchanged until the XML is
    // parsed. A form without the document part leaves the view empty.
    documentBytes = datafile ? std::string_view(datafile->content) : std::string_view();
  } else if (!body.empty() && !IsXmlContentType(contentType)) {
    error =
        "a document body needs the Content-Type application/xml or text/xml, not \"" + std::string(contentType) + "\"";
    return std::nullopt;
  }
  // No document bytes is not an error: the caller gets the parts, if there are some, and an unset
  // document.
  if (documentBytes.empty()) return parsed;
  parsed.document = ParseXml(documentBytes, error, limits.xml);
  if (!parsed.document) return std::nullopt;
  return parsed;
}

}  // namespace devicesim
