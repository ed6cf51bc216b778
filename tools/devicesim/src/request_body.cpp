#include "devicesim/request_body.h"

namespace devicesim {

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
    parsed.parts = std::move(*parts);
    const FormPart* datafile = parsed.Part(kDocumentPartName);
    documentBytes = datafile ? std::string_view(datafile->content) : std::string_view();
  }
  if (documentBytes.empty()) return parsed;
  parsed.document = ParseXml(documentBytes, error, limits.xml);
  if (!parsed.document) return std::nullopt;
  return parsed;
}

}  // namespace devicesim
