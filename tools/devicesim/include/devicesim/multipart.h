#pragma once

// multipart/form-data bodies: the boundary from the Content-Type value and the parts of a body.
// Strict and bounded: CR LF line ends, a Content-Disposition of form-data with a name on every
// part, a limited number of parts and header bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devicesim {

struct FormPart {
  std::string name;
  std::string fileName;                                      // the filename parameter; empty when absent
  std::string contentType;                                   // empty when the part has none
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string content;
};

struct MultipartLimits {
  std::size_t maxParts = 64;
  std::size_t maxHeaderBytes = 8192;  // of one part's header block
};

// True when the media type of a Content-Type value is multipart/form-data (any letter case).
bool IsMultipartFormData(std::string_view contentType);

// The boundary parameter of a multipart Content-Type value (quoted or not), or nothing when it is
// missing or not 1 to 70 characters long.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

// The parts in body order, or nothing with `error` saying why.
std::optional<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary,
                                                    std::string& error, const MultipartLimits& limits = {});

}  // namespace devicesim
