#pragma once

// Structured header values such as `multipart/form-data; boundary="x"` and
// `form-data; name="datafile"; filename="a.xml"`: a leading token and name=value parameters.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devicesim {

struct HeaderValue {
  std::string token;                                            // lower case
  std::vector<std::pair<std::string, std::string>> parameters;  // names lower case

  std::optional<std::string> Parameter(std::string_view name) const;
};

// Nothing when a quoted string is not closed or a parameter has no "=".
std::optional<HeaderValue> ParseHeaderValue(std::string_view value);

}  // namespace devicesim
