/*
 * Serves a numbered table of places as form-encoded text and replaces it from a submitted form.
 * The text ends with a version number that the form must send back, so a form based on an outdated
 * table is refused. Both route handlers reach the table through the device's Read and Update
 * calls.
 */
#include "devicesim/agent_list.h"

#include "devicesim/protocols.h"

namespace devicesim {
namespace {

// Spaces become "+" and other reserved bytes "%XX", so "a b&c" gives "a+b%26c". The unsigned byte
// keeps the index into kHex from going negative for values of 0x80 and up.
std::string FormEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '*') {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// The form's value of `name` (percent-decoded), as a query's.
std::string FormValue(const std::string& form, const std::string& name) { return QueryValue("?" + form, name); }

// A refused form changes nothing. An accepted one overwrites all places, not just those that
// differ.
Answer Store(const Request& request, AgentListState& state) {
  if (FormValue(request.body, "version") != std::to_string(state.version))
    return TextAnswer(500, "the list was changed meanwhile");
  state.forms.push_back(request.body);
  for (int i = 1; i <= kAgentPlaces; ++i) {
    const std::string n = std::to_string(i);
    // Form fields count from 1 and the array from 0, so "ip1" goes to places[0].
    AgentPlace& place = state.places[std::size_t(i - 1)];
    place.ip = FormValue(request.body, "ip" + n);
    place.path = FormValue(request.body, "path" + n);
    place.account = FormValue(request.body, "account" + n);
    place.password = FormValue(request.body, "password" + n);
    place.name = FormValue(request.body, "name" + n);
    // Derived from the address; a status sent in the form is ignored.
    place.status = place.ip.empty() ? 0 : 1;
  }
  // If two forms were both made from version 7, the first raises it to 8 and the second is
  // refused.
  ++state.version;
  return TextAnswer(200, "OK");
}

}  // namespace

// Every place ends with "&", so the version can follow directly:
// "status1=0&ip1=&name1=&account1=&path1=&password1=&" and so on to "version=3".
std::string AgentListPage(const AgentListState& state) {
  std::string body;
  for (int i = 1; i <= kAgentPlaces; ++i) {
    const AgentPlace& place = state.places[std::size_t(i - 1)];
    const std::string n = std::to_string(i);
    body += "status" + n + "=" + std::to_string(place.status) + "&ip" + n + "=" + FormEncoded(place.ip) + "&name" + n +
            "=" + FormEncoded(place.name) + "&account" + n + "=" + FormEncoded(place.account) + "&path" + n + "=" +
            FormEncoded(place.path) + "&password" + n + "=" + FormEncoded(place.password) + "&";
  }
  return body + "version=" + std::to_string(state.version);
}

void RegisterAgentList(RouteTable& routes) {
  Route page;
  page.method = "GET";
  page.path = kAgentPagePath;
  page.body = RouteBody::Raw;
  page.handler = [](const Request&, Device& device) {
    Answer answer;
    answer.headers.emplace_back("Content-Type", "text/html");
    answer.body = device.Read([](const DeviceState& state) { return AgentListPage(state.agentList); });
    return answer;
  };
  routes.Add(std::move(page));
  Route form;
  form.path = kAgentFormPath;
  form.body = RouteBody::Raw;
  form.handler = [](const Request& request, Device& device) {
    // The version check and the change happen within one Update call.
    return device.Update([&](DeviceState& state) { return Store(request, state.agentList); });
  };
  routes.Add(std::move(form));
}

}  // namespace devicesim
