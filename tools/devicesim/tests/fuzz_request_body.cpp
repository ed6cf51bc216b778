// Request bodies from outside: the first line is the Content-Type, the rest the body. Beyond not
// crashing, every document that parses must read back unchanged after the answer writer wrote it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devicesim/command_document.h"
#include "devicesim/request_body.h"
#include "devicesim/xml_writer.h"

namespace {

bool SameTree(const devicesim::Element& a, const devicesim::Element& b) {
  if (a.name != b.name || a.text != b.text || a.attributes != b.attributes || a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!SameTree(a.children[i], b.children[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto lineEnd = input.find('\n');
  const std::string_view contentType = input.substr(0, lineEnd);
  const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

  std::string error;
  const auto parsed = devicesim::ParseRequestBody(contentType, body, error);
  if (!parsed) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!parsed->document) return 0;
  devicesim::ReadCommandDocument(*parsed->document, error);
  const auto reread = devicesim::ParseXml(devicesim::WriteXmlDocument(*parsed->document), error);
  if (!reread || !SameTree(*reread, *parsed->document)) std::abort();
  return 0;
}
