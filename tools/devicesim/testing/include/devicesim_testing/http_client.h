#pragma once

// A small libcurl client for tests that talk to the simulator as a real HTTP client would.
#include <curl/curl.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devicesim::testing {

struct HttpCall {
  std::string method = "POST";
  std::string url;
  std::string body{};
  std::string contentType = "application/xml";  // the device's documents; empty: curl's form default
  std::vector<std::string> headers{};           // extra "Name: value" lines
  std::string user{};                           // Basic credentials when not empty
  std::string password{};
  std::string caFile{};  // HTTPS: trust only this certificate (PEM file)
  long timeoutMs = 30000;
};

struct HttpReply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body{};

  std::string Header(std::string_view name) const;  // first of that name, any case; empty if none
};

HttpReply Send(const HttpCall& call);

// A multipart/form-data body laid out the way the suite's command library writes it: each part's
// headers, its content, the boundary "------Tideway".
inline constexpr std::string_view kFormBoundary = "------Tideway";
struct FormField {
  std::string name;
  std::string content;
  std::string contentType;  // no Content-Type line when empty
};
std::string MultipartBody(const std::vector<FormField>& fields);
std::string MultipartContentType();

}  // namespace devicesim::testing
