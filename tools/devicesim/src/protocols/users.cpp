// The device's user commands: the user list, a login check and one user's display name. A device
// in network mode keeps its users elsewhere and answers the list and user queries with
// "FAIL_IS_NETWORK_MODE"; a login with an unknown user or a wrong password is refused.
#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/protocols.h"
#include "devicesim/request_password.h"

namespace devicesim {
namespace {

constexpr const char* kUserListPath = "/cgi-bin/GetUserList.cgi";
constexpr const char* kAuthenticatePath = "/cgi-bin/Authenticate.cgi";
constexpr const char* kUserInfoPath = "/cgi-bin/GetUserInfo.cgi";

constexpr std::string_view kResultNetworkMode = "FAIL_IS_NETWORK_MODE";
constexpr std::string_view kResultAuthenticationFailed = "FAIL_AUTHENTICATION";
constexpr std::string_view kResultBadParameter = "FAIL_INVALID_PARAMETER";

// Only the exact text "1" counts as network mode; any other value of the setting means the users
// are read from the state.
bool InNetworkMode(const DeviceState& state) { return state.Setting(kNetworkMode) == "1"; }

// COUNT and the USER entries come from the same state, so they agree. With no users the answer is
// still a success, with COUNT 0 and no USER entry. Passwords are left out of the entries.
Answer UserList(const DeviceState& state) {
  if (InNetworkMode(state)) return XmlAnswer(ResultResponse(kResultNetworkMode));
  Element response = ResultResponse(kResultSuccess);
  response.Add("COUNT", std::to_string(state.users.size()));
  for (const DeviceUser& user : state.users) {
    Element& entry = response.Add("USER");
    entry.Add("USERNAME", user.name);
    entry.Add("DISPLAYNAME", user.displayName);
    entry.Add("USERGROUP", user.group);
  }
  return XmlAnswer(response);
}

// Needs a non-empty USER_NAME and a PASSWORD element; lacking either is a bad parameter. The mode
// is not consulted here, unlike in the two queries.
Answer Authenticate(const Request& request, const CommandDocument& document, const DeviceState& state) {
  const Element* passwordElement = document.param ? document.param->Child("PASSWORD") : nullptr;
  const std::string name = document.ParamText("USER_NAME");
  if (name.empty() || !passwordElement) return XmlAnswer(ResultResponse(kResultBadParameter));
  const DeviceUser* user = state.FindUser(name);
  // The key that unscrambles the password comes from the request's Date header, so a request
  // without a well-formed date gives no password here and is refused below.
  const std::optional<std::string> password = RequestPassword(request, *passwordElement);
  // Both the user and the password are tested before they are dereferenced. The failures share one
  // answer, so the client cannot tell an unknown user from a wrong password.
  if (!user || !password || *password != user->password) return XmlAnswer(ResultResponse(kResultAuthenticationFailed));
  return XmlAnswer(ResultResponse(kResultSuccess));
}

// The name is read from USERNAME here, while Authenticate reads USER_NAME.
Answer UserInfo(const CommandDocument& document, const DeviceState& state) {
  if (InNetworkMode(state)) return XmlAnswer(ResultResponse(kResultNetworkMode));
  const DeviceUser* user = state.FindUser(document.ParamText("USERNAME"));
  if (!user) return XmlAnswer(ResultResponse(kResultNoSuchUser));
  Element response = ResultResponse(kResultSuccess);
  response.Add("DISPLAYNAME", user->displayName);
  response.Add("USERGROUP", user->group);
  return XmlAnswer(response);
}

}  // namespace

// Each handler builds its whole answer inside the callback given to device.Read, so no reference
// to the state is kept after the read ends.
void RegisterUsers(RouteTable& routes) {
  routes.AddCommand(kUserListPath, "GETUSERLIST", [](const Request&, const CommandDocument&, Device& device) {
    return device.Read([](const DeviceState& state) { return UserList(state); });
  });
  routes.AddCommand(
      kAuthenticatePath, "AUTHENTICATE", [](const Request& request, const CommandDocument& document, Device& device) {
        return device.Read([&](const DeviceState& state) { return Authenticate(request, document, state); });
      });
  routes.AddCommand(kUserInfoPath, "GETUSERINFO", [](const Request&, const CommandDocument& document, Device& device) {
    return device.Read([&](const DeviceState& state) { return UserInfo(document, state); });
  });
}

}  // namespace devicesim
