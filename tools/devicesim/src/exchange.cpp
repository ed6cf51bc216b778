#include "devicesim/exchange.h"

#include "devicesim/xml_writer.h"
#include "platform/ascii.h"

namespace devicesim {

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (platform::AsciiEqualsNoCase(key, name)) return value;
  return std::nullopt;
}

std::string Request::Header(std::string_view name) const { return FindHeader(headers, name).value_or(""); }

Answer XmlAnswer(const Element& root) {
  Answer answer;
  answer.headers.emplace_back("Content-Type", std::string(kXmlContentType));
  answer.body = WriteXmlDocument(root);
  return answer;
}

Answer TextAnswer(int status, std::string text) {
  Answer answer;
  answer.status = status;
  answer.headers.emplace_back("Content-Type", "text/plain");
  answer.body = std::move(text) + "\n";
  return answer;
}

}  // namespace devicesim
