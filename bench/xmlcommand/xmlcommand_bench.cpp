/*
 * Times a small command round trip over the loopback interface and the parsing of a reply of about
 * 1 MiB, each through the tavxwire library and beside a plain counterpart, libcurl or libxml2. The
 * library's function table and the simulated device are each set up once, on first use and ahead
 * of the timing loops, and then shared. Both post benchmarks reach the same port, path and PING
 * handler, and both parsers read identical generated text, so the paired figures can be compared.
 */
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/simulator.h"
#include "platform/module.h"
#include "tavxwire/tavxwire.h"

namespace {

constexpr const char* kPath = "/cgi-bin/Bench.cgi";
// The numbers passed to the command functions are positions in this list: 0 is REQUEST and 1 is
// COMMAND. Inserting a tag ahead of them changes what TavxwirePost sends. The null pointer ends
// the list.
const char* const kTags[] = {"REQUEST", "COMMAND", "RESPONSE", "RESULT", "USER", "NAME", "ID", nullptr};
constexpr std::string_view kRequestBody =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST><COMMAND>PING</COMMAND></REQUEST>\r\n";

// The link names the running program, so the library is found beside it whatever the working
// directory is.
std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// Binds the table on the first call. The library object is never deleted, so no destructor can
// unload the code these pointers lead to. If binding throws, the table stays uninitialised and the
// next call tries again.
const HttpXmlApiTable& Api() {
  static const HttpXmlApiTable table = [] {
    // The library stays loaded for the process.
    static const platform::Library& module =
        *new platform::Library(platform::Library::LoadFrom(ProgramFolder(), "tavxwire.dll"));
    auto get = module.Bind<PFN_GetHTTPXML>("GetHTTPXML");
    HttpXmlApiTable filled{};
    if (!get || get(&filled, sizeof filled) != 1) throw std::runtime_error("tavxwire.so cannot be bound");
    return filled;
  }();
  return table;
}

devicesim::Simulator& Device() {
  static const std::unique_ptr<devicesim::Simulator> simulator = [] {
    // Proxy variables could send loopback requests elsewhere in a client that honours them. They
    // are removed for the whole process, before the simulator starts.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    auto started = std::make_unique<devicesim::Simulator>();
    // The route is added before Start, so the first request already finds its handler.
    started->Routes().AddCommand(kPath, "PING",
                                 [](const devicesim::Request&, const devicesim::CommandDocument&, devicesim::Device&) {
                                   return devicesim::XmlAnswer(devicesim::ResultResponse(devicesim::kResultSuccess));
                                 });
    started->Start();
    return started;
  }();
  return *simulator;
}

void TavxwirePost(benchmark::State& state) {
  const HttpXmlApiTable& api = Api();
  const int port = Device().HttpPort();
  const xwire::XmlConnection owned = xwire::CreateXmlConnection(api, "127.0.0.1");
  const HXMLNET connection = owned.get();
  api.HttpXmlNetSetAccessType(connection, 1);
  const xwire::XmlCommand ownedCommand = xwire::CreateXmlCommand(api, kTags);
  const HXMLCMD command = ownedCommand.get();
  for (auto _ : state) {
    // One command handle serves all iterations, so it is emptied before the request is built
    // again.
    api.HttpXmlCmdReset(command);
    api.HttpXmlCmdBeginElement(command, 0);
    api.HttpXmlCmdAddElement(command, 1, "PING");
    if (!api.HttpXmlNetPost(connection, port, kPath, command)) {
      state.SkipWithError("post failed");
      break;
    }
  }
  state.counters["requests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The calling thread spends much of a request waiting for the answer, which CPU time would leave
// out; wall time also becomes the base of the requests/s rate.
BENCHMARK(TavxwirePost)->UseRealTime();

// libcurl may deliver a reply in several pieces, hence the append. It takes a return value other
// than the number of bytes offered as a write error and ends the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

// The same request with plain libcurl: HTTP/1.0, the same headers and body, one easy handle.
void CurlEasyPost(benchmark::State& state) {
  const std::string url = "http://127.0.0.1:" + std::to_string(Device().HttpPort()) + kPath;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const char* header :
       {"Accept: application/*, text/*, image/*", "User-Agent: QELClient", "Date: Thu, 26 Apr 2012 01:36:34 GMT",
        "Content-Type: application/xml", "Cache-Control: no-cache"})
    headers = curl_slist_append(headers, header);
  std::string reply;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  // These replace the headers libcurl would choose itself, such as its form content type for a
  // POST. The list is not copied, so it is freed only after the last request.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);  // a connection per request, as the library opens
  // libcurl keeps this pointer without copying the body, which is fine for a constant of static
  // lifetime. The explicit length on the next line means no terminating zero is relied on.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kRequestBody.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(kRequestBody.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  for (auto _ : state) {
    reply.clear();
    if (const CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
      state.SkipWithError(curl_easy_strerror(code));
      break;
    }
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["requests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}
BENCHMARK(CurlEasyPost)->UseRealTime();

// A user list of about 1 MiB, as a device with many users answers it.
std::string LargeReply() {
  std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RESPONSE><RESULT>SUCCESS</RESULT>";
  // Stops at the first size of 1,048,576 bytes or more, so the reply overshoots by less than one
  // user entry plus the closing tag. Entry 7 has the ID 100007. Each name holds a reference to
  // decode, and EXTRA is a tag outside kTags, so the parser also meets an element it was not told
  // of.
  for (int i = 0; reply.size() < (1u << 20); ++i) {
    reply += "<USER><NAME>User &amp; number " + std::to_string(i) + "</NAME><ID>" + std::to_string(100000 + i) +
             "</ID><EXTRA attr=\"x\"/></USER>";
  }
  reply += "</RESPONSE>\r\n";
  return reply;
}

void ParseReply1MiB(benchmark::State& state) {
  const HttpXmlApiTable& api = Api();
  const std::string reply = LargeReply();
  const xwire::XmlCommand owned = xwire::CreateXmlCommand(api, kTags);
  const HXMLCMD command = owned.get();
  for (auto _ : state) {
    if (!api.HttpXmlCmdParseResponse(command, reply.data(), static_cast<unsigned>(reply.size()))) {
      state.SkipWithError("parse failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(ParseReply1MiB)->Unit(benchmark::kMillisecond);

// The same bytes read by libxml2 into a document tree (elements, texts with their references
// decoded, attributes), the standard parser the figure above is set beside.
void ParseReply1MiBLibxml2(benchmark::State& state) {
  const std::string reply = LargeReply();
  for (auto _ : state) {
    // The null encoding leaves the choice to the XML declaration, and XML_PARSE_NONET forbids
    // fetching anything over the network.
    xmlDocPtr document = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!document) {
      state.SkipWithError("libxml2 refused the reply");
      break;
    }
    benchmark::DoNotOptimize(document);
    // Each pass builds a new tree, so it is freed here and the freeing is part of the measured
    // time.
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(ParseReply1MiBLibxml2)->Unit(benchmark::kMillisecond);

}  // namespace
