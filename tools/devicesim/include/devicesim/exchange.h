#pragma once

// One HTTP exchange as the simulator's routes see it: the request with its parsed body and the
// answer a handler returns.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devicesim/multipart.h"
#include "devicesim/xml_element.h"

namespace devicesim {

// Header fields; names compare without regard to case.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The value of the first field of that name, or nothing.
std::optional<std::string> FindHeader(const Headers& headers, std::string_view name);

struct Request {
  std::string scheme;  // "http" or "https"
  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // the request target as sent, query included
  std::string peer;    // the client's address
  Headers headers;
  std::string body;

  // Filled for routes that take a document (see Route::body).
  std::optional<Element> document;
  std::vector<FormPart> parts;
  // The user whose Basic credentials were accepted; empty on routes that need none.
  std::string user;

  std::string Header(std::string_view name) const;  // empty when absent
};

struct Answer {
  int status = 200;
  Headers headers;
  std::string body;
};

// The value of a query parameter of a request target, percent-decoded; empty when absent.
std::string QueryValue(std::string_view target, std::string_view name);

// The MIME type of the device's XML answers.
inline constexpr std::string_view kXmlContentType = "text/xml";

// A 200 answer carrying the document in the device's answer form.
Answer XmlAnswer(const Element& root);
// An answer with a short plain text body, for HTTP-level refusals (400, 404 ...).
Answer TextAnswer(int status, std::string text);

}  // namespace devicesim
