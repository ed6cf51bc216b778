// A device's feed as the event monitor reads it each cycle: 20 items parsed by the XML command
// library and analysed into the feed model; and the start-tag attribute scanner beside
// std::regex running the same pattern, on a thumbnail link and on a 64 KiB attribute text.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "HTTP/Parser.h"
#include "IS/AnalyzeRSSFeed.h"

namespace {

std::vector<std::uint8_t> Feed(int items) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<rss version=\"2.0\"><channel><title>Device</title><link>/</link>"
      "<lastBuildDate>Thu, 17 Dec 2026 03:10:06 GMT</lastBuildDate>";
  for (int i = 0; i < items; ++i) {
    const std::string id = std::to_string(i);
    text += "<item><title>Fax " + id + "</title><description>&lt;a href=\"/thumbnail.jpg?doc=D" + id +
            "\"&gt;&lt;img src=\"/thumbnail.jpg?doc=D" + id +
            "\" alt=\"thumbnail\"/&gt;&lt;/a&gt;</description><category>FAX</category><guid>urn:" + id +
            "</guid><pubDate>Thu, 17 Dec 2026 03:10:06 GMT</pubDate></item>";
  }
  text += "</channel></rss>\r\n";
  return {text.begin(), text.end()};
}

const std::string kLink = "href=\"/thumbnail.jpg?doc=D17\" class=\"thumb\"  alt = \" a  thumbnail \"";

std::string LongText() {
  std::string text;
  while (text.size() < (64u << 10))
    text.append("x").append(std::to_string(text.size())).append("=\"value  with   blanks\" ");
  return text;
}

void BM_AnalyzeFeed(benchmark::State& state) {
  const auto bytes = Feed(20);
  for (auto _ : state) {
    Watchpost::HTTP::XML::Parser parser;
    parser.Parse(bytes);
    benchmark::DoNotOptimize(Watchpost::IS::AnalyzeRSSFeed()(parser));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_AnalyzeFeed);

void BM_ParseAttributes(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(Watchpost::HTTP::XML::ParseAttributes(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same pattern through std::regex (values not normalised), for comparison.
void BM_RegexAttributes(benchmark::State& state, const std::string& text) {
  static const std::regex pattern("([A-Za-z0-9]+)\\s*=\\s*\"([^\"]+)\"");
  for (auto _ : state) {
    std::vector<std::pair<std::string, std::string>> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      found.emplace_back((*it)[1], (*it)[2]);
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_ParseAttributes, link, kLink);
BENCHMARK_CAPTURE(BM_RegexAttributes, link, kLink);
BENCHMARK_CAPTURE(BM_ParseAttributes, long_text, LongText());
BENCHMARK_CAPTURE(BM_RegexAttributes, long_text, LongText());

}  // namespace
