// RFC 822 dates parsed per second: the publication dates of every event feed item pass here.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bramble/network/rfc822_date_parser.h"

namespace {

void BM_Rfc822Parse(benchmark::State& state) {
  const std::vector<std::string> texts = {
      "Thu, 05 Jul 2012 09:30:00 +0900", "5 Jul 2012 09:30 GMT", "Sat, 31 Dec 1999 23:59:59 Z",
      "Thu ,05 Jul 2012 09:30:00 GMT",  // rejected
  };
  bramble::network::rfc822_date_parser parser;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parser.parse(texts[i++ % texts.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rfc822Parse);

}  // namespace
