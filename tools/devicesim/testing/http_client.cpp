/*
 * Sends single HTTP requests through libcurl and gathers the answer in an HttpReply, and builds
 * multipart form bodies to send with them. Send sets up a fresh handle for each call, and curl
 * passes the answer to the two Collect functions piece by piece. A failed transfer does not throw:
 * the caller must look at the reply's code as well as its status.
 */
#include "devicesim_testing/http_client.h"

#include <memory>

#include "platform/ascii.h"

namespace devicesim::testing {
namespace {

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  // Returning fewer bytes than were offered would make curl abort the transfer.
  return size * count;
}

std::size_t CollectHeader(char* data, std::size_t size, std::size_t count, void* target) {
  const std::string_view line(data, size * count);
  const auto colon = line.find(':');
  // The status line and the blank line that ends the headers have no colon and are skipped.
  if (colon != std::string_view::npos) {
    const std::string_view value = platform::AsciiTrim(line.substr(colon + 1), " \t\r\n");
    static_cast<HttpReply*>(target)->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

}  // namespace

std::string HttpReply::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (platform::AsciiEqualsNoCase(key, name)) return value;
  return {};
}

HttpReply Send(const HttpCall& call) {
  HttpReply reply;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  CURL* handle = curl.get();
  curl_slist* headers = nullptr;
  for (const std::string& header : call.headers) headers = curl_slist_append(headers, header.c_str());
  if (!call.contentType.empty()) headers = curl_slist_append(headers, ("Content-Type: " + call.contentType).c_str());
  // A header without a value removes the one curl would add itself; otherwise a large body could
  // wait for a 100 Continue answer.
  headers = curl_slist_append(headers, "Expect:");
  // curl does not copy the list, so it has to live until the transfer is done.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

  curl_easy_setopt(handle, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, call.timeoutMs);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
  if (call.method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // The body is not copied either. Its size is given apart so that it may hold zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
  } else if (call.method != "GET") {
    // Replaces just the method word: with a body curl prepares a POST, without one a GET, and
    // sends it under this name.
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, call.method.c_str());
    if (!call.body.empty()) {
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, call.body.data());
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    }
  }
  if (!call.user.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_USERNAME, call.user.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, call.password.c_str());
  }
  // Lets curl accept a certificate it would not know from its default store.
  if (!call.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, call.caFile.c_str());

  reply.code = curl_easy_perform(handle);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

std::string MultipartBody(const std::vector<FormField>& fields) {
  const std::string delimiter = "--" + std::string(kFormBoundary);
  std::string body;
  for (const FormField& field : fields) {
    body += delimiter + "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"\r\n";
    if (!field.contentType.empty()) body += "Content-Type: " + field.contentType + "\r\n";
    // The blank line ends the part's headers, and the last line break belongs to the next
    // delimiter, not to the content. Content must not contain the delimiter.
    body += "\r\n" + field.content + "\r\n";
  }
  body += delimiter + "--";
  return body;
}

// Uses the same boundary as MultipartBody, since a receiver finds the parts by it.
std::string MultipartContentType() { return "multipart/form-data; boundary=" + std::string(kFormBoundary); }

}  // namespace devicesim::testing
