/*
 * Takes a request through route lookup, credentials, body parsing and the handler, answering at
 * the first step that fails. A body is parsed only after any credentials the route needs are
 * accepted, and the handler finds the user, document and parts already filled in. The route table
 * and device are held by reference and must outlive the dispatcher.
 */
#include "dispatcher.h"

#include <exception>
#include <string>

#include "basic_auth.h"

namespace devicesim {
namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
  return joined;
}

}  // namespace

Answer Dispatcher::Respond(Request& request) const {
  const Route* route = routes_.Find(request.method, request.path);
  if (!route) {
    // Tells an unknown path from a known one asked with the wrong method; for the latter, Allow
    // lists the methods, such as "GET, POST".
    const auto methods = routes_.MethodsOf(request.path);
    if (methods.empty()) return TextAnswer(404, "no such path");
    Answer answer = TextAnswer(405, "method not allowed");
    answer.headers.emplace_back("Allow", Joined(methods));
    return answer;
  }

  if (route->needsCredentials) {
    const auto user =
        device_.Read([&](const DeviceState& state) { return AcceptedUser(request.Header("Authorization"), state); });
    if (!user) {
      Answer answer = TextAnswer(401, "credentials required");
      answer.headers.emplace_back("WWW-Authenticate", std::string(kBasicChallenge));
      return answer;
    }
    request.user = *user;
  }

  if (route->body == RouteBody::Document) {
    std::string error;
    auto body = ParseRequestBody(request.Header("Content-Type"), request.body, error, limits_);
    if (!body) return TextAnswer(400, "malformed request body: " + error);
    request.document = std::move(body->document);
    request.parts = std::move(body->parts);
  }

  try {
    return route->handler(request, device_);
  } catch (const std::exception& failure) {
    return TextAnswer(500, std::string("handler failed: ") + failure.what());
  }
}

}  // namespace devicesim
