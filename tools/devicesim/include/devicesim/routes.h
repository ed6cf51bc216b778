#pragma once

// The CGI paths the simulator answers. Protocol modules add their routes before the simulator
// starts; the table is only read while it runs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/command_document.h"
#include "devicesim/device_state.h"
#include "devicesim/exchange.h"

namespace devicesim {

enum class RouteBody {
  Document,  // the body is parsed (XML or multipart with "datafile"); a malformed one gets 400
  Raw,       // the handler reads Request::body itself
};

using Handler = std::function<Answer(const Request&, Device&)>;

struct Route {
  std::string method = "POST";
  std::string path;
  bool needsCredentials = false;  // HTTP Basic, checked against the device's users
  RouteBody body = RouteBody::Document;
  Handler handler;
};

// A handler of one COMMAND of the XML command interface.
using CommandHandler = std::function<Answer(const Request&, const CommandDocument&, Device&)>;

class RouteTable {
 public:
  // Adds a route; one with the same method and path is replaced.
  void Add(Route route);

  // Adds a COMMAND to the POST route of `path`, which answers command documents by their
  // COMMAND text (creating the route with the first command). Every command of a path shares
  // its credential rule; a different one throws std::logic_error.
  void AddCommand(const std::string& path, const std::string& command, CommandHandler handler,
                  bool needsCredentials = false);

  const Route* Find(std::string_view method, std::string_view path) const;
  // The methods with a route on `path`, for a 405 answer; empty for an unknown path.
  std::vector<std::string> MethodsOf(std::string_view path) const;

 private:
  using CommandMap = std::map<std::string, CommandHandler, std::less<>>;
  std::vector<Route> routes_;
  std::map<std::string, std::shared_ptr<CommandMap>, std::less<>> commands_;
};

}  // namespace devicesim
