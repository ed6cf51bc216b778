// Feed analysis of arbitrary bytes, parsed by the XML command library as a fetched feed is, and
// the attribute scanner over the same bytes as text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "HTTP/Errors.h"
#include "HTTP/Parser.h"
#include "IS/AnalyzeRSSFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Watchpost::HTTP::XML::ParseAttributes(std::string_view(reinterpret_cast<const char*>(data), size));
  Watchpost::HTTP::XML::Parser parser;
  if (!parser.Parse(std::vector<std::uint8_t>(data, data + size))) return 0;
  try {
    Watchpost::IS::AnalyzeRSSFeed()(parser);
  } catch (const Watchpost::HTTP::Error&) {
  }
  return 0;
}
