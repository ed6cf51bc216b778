/*
 * Gives the simulator the routes the tests talk to, and one user. The handlers mostly echo facts
 * about the request they received, such as a text, the user, or the number and size of parts, so a
 * test can check from the reply what arrived. The password check is the one handler that reads
 * device state, and it depends on the user added in the last step.
 */
#include "device_routes.h"

#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/request_password.h"

namespace xwire_testing {

using namespace devicesim;

void AddTestRoutes(Simulator& simulator) {
  RouteTable& routes = simulator.Routes();
  routes.AddCommand(kTestPath, "ECHO", [](const Request&, const CommandDocument& document, Device&) {
    Element response = ResultResponse(kResultSuccess);
    // A command without a parameter element gets an empty ECHOED rather than a failure.
    response.Add("ECHOED", document.param ? document.param->ChildText("TEXT") : "");
    return XmlAnswer(response);
  });
  routes.AddCommand(
      kLoginPath, "LOGIN",
      [](const Request& request, const CommandDocument&, Device&) {
        Element response = ResultResponse(kResultSuccess);
        response.Add("USER", request.user);
        return XmlAnswer(response);
      },
      true);
  // A missing parameter element, a missing or unreadable password, an unknown user and a wrong
  // password all end in the same FAIL_PASSWORD, so a test cannot tell them apart by the reply.
  routes.AddCommand(kPasswordPath, "CHECKPASSWORD",
                    [](const Request& request, const CommandDocument& document, Device& device) {
                      const Element* password = document.param ? document.param->Child("PASSWORD") : nullptr;
                      const std::string name = document.param ? document.param->ChildText("USER_NAME") : "";
                      const auto given = password ? RequestPassword(request, *password) : std::nullopt;
                      // The user pointer leads into the device's state, so the comparison is done
                      // inside the callback and only the bool leaves it.
                      const bool right = device.Read([&](const DeviceState& state) {
                        const DeviceUser* user = state.FindUser(name);
                        return user && given && *given == user->password;
                      });
                      return XmlAnswer(ResultResponse(right ? "SUCCESS" : "FAIL_PASSWORD"));
                    });

  Route upload;
  upload.path = kUploadPath;
  upload.handler = [](const Request& request, Device&) {
    Element response = ResultResponse(kResultSuccess);
    response.Add("PARTS", std::to_string(request.parts.size()));
    // Each part named "binfile" adds its own BINSIZE in bytes, while PARTS counts the parts of any
    // name.
    for (const FormPart& part : request.parts)
      if (part.name == "binfile") response.Add("BINSIZE", std::to_string(part.content.size()));
    if (request.document) response.Add("COMMAND", request.document->ChildText("COMMAND"));
    return XmlAnswer(response);
  };
  routes.Add(upload);

  Route download;
  download.method = "GET";
  download.path = kDownloadPath;
  download.body = RouteBody::Raw;
  download.handler = [](const Request& request, Device&) {
    // The body length comes from the request target: "size=70000" gives 70000 bytes, with at + 5
    // skipping "size=". Without it the body is empty.
    const std::size_t at = request.target.find("size=");
    const std::size_t size = at == std::string::npos ? 0 : std::stoul(request.target.substr(at + 5));
    Answer answer;
    answer.headers.emplace_back("Content-Type", "image/jpeg");
    answer.body.resize(size);
    // Each byte is computed from its offset, so a test can work out the expected content without a
    // stored file.
    for (std::size_t i = 0; i < size; ++i) answer.body[i] = PatternByte(i);
    return answer;
  };
  routes.Add(download);

  // CHECKPASSWORD can succeed for this name only once the user is in the device's state.
  simulator.GetDevice().Update([](DeviceState& state) {
    state.users.push_back({"alice", "wonder1and", "Alice", "Sales"});
  });
}

}  // namespace xwire_testing
