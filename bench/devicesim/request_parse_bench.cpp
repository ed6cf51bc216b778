// The simulator's request parsing: an XML command body, a form carrying a document and a large
// upload, and writing an answer document.
#include <benchmark/benchmark.h>

#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/request_body.h"
#include "devicesim/xml_writer.h"

namespace {

// Times two parses and one write: a bare XML body, the same XML inside a multipart form, and an
// answer tree turned into text. kRequest serves twice, as the whole body in XmlBody and as the
// datafile part in Form. Inputs are built ahead of the timed loops, so an iteration is one library
// call.
const std::string kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<REQUEST><COMMAND>AUTHENTICATE</COMMAND><PARAM><USER_NAME>ann</USER_NAME>"
    "<PASSWORD>0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF</PASSWORD></PARAM></REQUEST>\r\n";

// Delimiter lines carry two more dashes than the boundary parameter, eight against six, as
// multipart requires. kRequest ends in the line break that the next delimiter needs; the upload
// gets one added. The upload is all dashes, so a boundary search meets the delimiter's first
// character at each of its bytes.
std::string Form(std::size_t uploadBytes) {
  return "--------Tideway\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n"
         "--------Tideway\r\nContent-Disposition: form-data; name=\"datafile\"\r\nContent-Type: "
         "application/xml\r\n\r\n" +
         kRequest +
         "--------Tideway\r\nContent-Disposition: form-data; name=\"binfile\"\r\nContent-Type: image/tiff\r\n\r\n" +
         std::string(uploadBytes, '-') + "\r\n--------Tideway--";
}

void XmlBody(benchmark::State& state) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(devicesim::ParseRequestBody("application/xml", kRequest, error));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRequest.size()));
}
BENCHMARK(XmlBody);

void FormWithUpload(benchmark::State& state) {
  const std::string form = Form(static_cast<std::size_t>(state.range(0)));
  std::string error;
  for (auto _ : state)
    benchmark::DoNotOptimize(devicesim::ParseRequestBody("multipart/form-data; boundary=------Tideway", form, error));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * form.size()));
}
BENCHMARK(FormWithUpload)->Arg(1 << 10)->Arg(1 << 20);

void AnswerDocument(benchmark::State& state) {
  devicesim::Element response = devicesim::ResultResponse(devicesim::kResultSuccess);
  // Must agree with the loop's 50 users.
  response.Add("COUNT", "50");
  for (int i = 0; i < 50; ++i) {
    devicesim::Element& user = response.Add("USER");
    user.Add("USERNAME", "user" + std::to_string(i));
    user.Add("DISPLAYNAME", "User Number " + std::to_string(i));
  }
  for (auto _ : state) benchmark::DoNotOptimize(devicesim::WriteXmlDocument(response));
}
BENCHMARK(AnswerDocument);

}  // namespace
