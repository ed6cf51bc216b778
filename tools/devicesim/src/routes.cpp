/*
 * Maps a method and path to a handler, and lets many XML commands share one path. The first
 * command of a path creates its route, whose handler picks the command by the name in the
 * request's document. Later commands only add to the map that this handler reads.
 */
#include "devicesim/routes.h"

#include <stdexcept>

#include "devicesim/command_answers.h"

namespace devicesim {

// A second route with the same method and path replaces the first in place, so Find never has two
// to choose from.
void RouteTable::Add(Route route) {
  for (Route& existing : routes_) {
    if (existing.method == route.method && existing.path == route.path) {
      existing = std::move(route);
      return;
    }
  }
  routes_.push_back(std::move(route));
}

void RouteTable::AddCommand(const std::string& path, const std::string& command, CommandHandler handler,
                            bool needsCredentials) {
  auto found = commands_.find(path);
  if (found == commands_.end()) {
    auto commands = std::make_shared<CommandMap>();
    Route route;
    route.path = path;
    route.needsCredentials = needsCredentials;
    // The handler holds the map by shared pointer, so commands registered after this route was
    // added are found as well.
    route.handler = [commands](const Request& request, Device& device) -> Answer {
      if (!request.document) return TextAnswer(400, "request has no XML document");
      std::string error;
      const auto document = ReadCommandDocument(*request.document, error);
      if (!document) return TextAnswer(400, error);
      const auto entry = commands->find(document->command);
      if (entry == commands->end()) return UnknownCommandAnswer(document->kind);
      return entry->second(request, *document, device);
    };
    Add(std::move(route));
    found = commands_.emplace(path, std::move(commands)).first;
  } else if (const Route* route = Find("POST", path); route && route->needsCredentials != needsCredentials) {
    // A path has a single route and so a single credentials flag, which its commands must agree
    // on.
    throw std::logic_error("commands of " + path + " disagree on credentials");
  }
  (*found->second)[command] = std::move(handler);
}

const Route* RouteTable::Find(std::string_view method, std::string_view path) const {
  for (const Route& route : routes_)
    if (route.method == method && route.path == path) return &route;
  return nullptr;
}

std::vector<std::string> RouteTable::MethodsOf(std::string_view path) const {
  std::vector<std::string> methods;
  for (const Route& route : routes_)
    if (route.path == path) methods.push_back(route.method);
  return methods;
}

}  // namespace devicesim
