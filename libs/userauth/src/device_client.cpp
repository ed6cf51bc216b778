/*
 * Talks to the device by posting XML commands to its CGI paths through a function table bound from
 * tavxwire.dll. One command object serves both directions: BeginRequest empties it, the elements
 * are added by tag code, Post sends it, and the reply is then searched in the same object. The
 * next request therefore discards the previous reply. XMLCMD_GetUserList sends nothing and reads
 * what XMLCMD_GetUserListNum left there, so no other request may come between them. After a failed
 * construction, failed_ keeps the XMLCMD methods away from the empty function table.
 */
#include "device_client.h"

#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"
#include "user_fields.h"

namespace ugate {
namespace {

// Element names by tag code; the command keeps a pointer to this table.
enum Tag {
  // Each value is an index into kUserAuthTagNames, so both must keep the same order: kUserId is
  // 13, and entry 13 is "USERID".
  kRequest = 0,
  kResponse,
  kResult,
  kSecurityPolicy,
  kCount,
  kCode,
  kCommand,
  kType,
  kParam,
  // Not the same element as kUserName: the login sends USER_NAME, while the user list and
  // GETUSERINFO use USERNAME.
  kUserNameParam,
  kPassword,
  kDetails,
  kUser,
  kUserId,
  kDisplayName,
  kUserName,
  kUserGroup,
};
const char* const kUserAuthTagNames[] = {"REQUEST", "RESPONSE", "RESULT",      "SECURITYPOLICY", "COUNT",     "CODE",
                                         "COMMAND", "TYPE",     "PARAM",       "USER_NAME",      "PASSWORD",  "DETAILS",
                                         "USER",    "USERID",   "DISPLAYNAME", "USERNAME",       "USERGROUP", nullptr};
// 17 tags and the closing nullptr. This catches a changed table length, but not two swapped names.
static_assert(sizeof(kUserAuthTagNames) / sizeof(kUserAuthTagNames[0]) == 18);

constexpr std::string_view kSuccess = "SUCCESS";
constexpr std::string_view kNetworkMode = "FAIL_IS_NETWORK_MODE";

constexpr unsigned kConnectTimeoutMs = 10000;
constexpr unsigned kSendTimeoutMs = 30000;
constexpr unsigned kReceiveTimeoutMs = 30000;

}  // namespace

// On failure the last error is set after Release, so that nothing called during the clean-up can
// overwrite it. An address that converts to an empty string gets no connection and ends as
// AUTHERR_COMMUNICATION.
CUserAuthenHttpXml::CUserAuthenHttpXml(std::u16string_view address) : xwire_(platform::Library::Load("tavxwire.dll")) {
  const auto getApi = xwire_.Bind<PFN_GetHTTPXML>("GetHTTPXML");
  if (!getApi || !getApi(&api_, sizeof api_)) {
    Release();
    SetLastError(AUTHERR_PARAMETER);
    return;
  }
  command_ = xwire::CreateXmlCommand(api_, kUserAuthTagNames);
  const std::string host = platform::WideToAnsi(address);
  if (command_ && !host.empty()) connection_ = xwire::CreateXmlConnection(api_, host.c_str());
  if (!command_ || !connection_) {
    Release();
    SetLastError(AUTHERR_COMMUNICATION);
    return;
  }
  api_.HttpXmlNetSetTimeouts(connection_.get(), kConnectTimeoutMs, 0, kSendTimeoutMs, kReceiveTimeoutMs);
  failed_ = false;
}

CUserAuthenHttpXml::~CUserAuthenHttpXml() { Release(); }

// The connection and the command were made by the library, so they must go before it is unloaded.
// After a failed construction this runs a second time from the destructor, on members already
// emptied.
void CUserAuthenHttpXml::Release() {
  connection_.Reset();
  command_.Reset();
  xwire_.Free();
  api_ = {};
  failed_ = true;
}

bool CUserAuthenHttpXml::BeginRequest(const char* command) {
  api_.HttpXmlCmdReset(command_.get());
  if (!api_.HttpXmlCmdBeginElement(command_.get(), kRequest)) return false;
  api_.HttpXmlCmdAddElement(command_.get(), kCommand, command);
  return true;
}

void CUserAuthenHttpXml::EndRequest() { api_.HttpXmlCmdEndElement(command_.get()); }

BOOL CUserAuthenHttpXml::Post(WORD port, BOOL ssl, const char* path) {
  // Only the value 1 selects HTTPS; an ssl of 2 gives 0 here.
  api_.HttpXmlNetSetSecure(connection_.get(), ssl == 1 ? 1 : 0);
  if (api_.HttpXmlNetPost(connection_.get(), port, path, command_.get()) != 1) {
    SetLastError(AUTHERR_COMMUNICATION);
    return FALSE;
  }
  return TRUE;
}

std::u16string CUserAuthenHttpXml::NodeText(HXMLNODE node) {
  const char* text = node ? api_.HttpXmlNodeGetText(node) : nullptr;
  return text ? platform::AnsiToWide(text) : std::u16string();
}

// A reply without a RESULT gives an empty string, which matches neither known result and so counts
// as a failure.
std::string CUserAuthenHttpXml::ResultText() {
  const HXMLNODE result = api_.HttpXmlCmdFindFirst(command_.get(), kResult);
  const char* text = result ? api_.HttpXmlNodeGetText(result) : nullptr;
  return text ? text : "";
}

bool CUserAuthenHttpXml::FirstInt(int tag, int& value) {
  const HXMLNODE node = api_.HttpXmlCmdFindFirst(command_.get(), tag);
  return node && api_.HttpXmlNodeGetInt(node, &value);
}

BOOL CUserAuthenHttpXml::XMLCMD_GetMachineSettings(WORD port, BOOL ssl, int& securityPolicy) {
  if (failed_ || !BeginRequest("GETMACHINESETTINGS")) return FALSE;
  EndRequest();
  if (!Post(port, ssl, kGetMachineSettingsPath)) return FALSE;
  if (ResultText() != kSuccess) return FALSE;
  // Read into a local first, so the caller's value stays unchanged when the reply has no policy.
  int policy = 0;
  if (!FirstInt(kSecurityPolicy, policy)) return FALSE;
  securityPolicy = policy;
  return TRUE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserListNum(WORD port, BOOL ssl, int& count) {
  if (failed_ || !BeginRequest("GETUSERLIST")) return FALSE;
  EndRequest();
  if (!Post(port, ssl, kGetUserListPath)) return FALSE;
  const std::string result = ResultText();
  // Network mode is a success without users: the caller gets 0 and learns the reason from
  // NetworkMode().
  if (result == kNetworkMode) {
    count = 0;
    networkMode_ = true;
    return TRUE;
  }
  int announced = 0;
  // A COUNT of 10000 still passes, 10001 does not.
  if (result != kSuccess || !FirstInt(kCount, announced) || announced > kMaxDeviceUsers) return FALSE;
  count = announced;
  return TRUE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserList(AuthenticationUserInfoW* list, int count) {
  if (failed_ || !list) return FALSE;
  int announced = 0;
  if (!FirstInt(kCount, announced)) announced = 0;
  // The caller sized the list from the same reply; anything else is no list to trust.
  if (announced != count) return FALSE;
  int stored = 0;
  for (HXMLNODE user = api_.HttpXmlCmdFindFirst(command_.get(), kUser); user;
       user = api_.HttpXmlCmdFindNext(command_.get(), kUser)) {
    // Stops before writing past the list: with a COUNT of 2 and three USER elements, two entries
    // are filled and the third ends in FALSE. A caller must not use the list after FALSE.
    if (stored >= announced) return FALSE;
    // Declared inside the loop, so a user without a DISPLAYNAME does not inherit the one before.
    std::u16string displayName, userName, userGroup;
    const int children = api_.HttpXmlNodeGetChildCount(user);
    for (int i = 0; i < children; ++i) {
      const HXMLNODE child = api_.HttpXmlNodeGetChild(user, i);
      switch (child ? api_.HttpXmlNodeGetTag(child) : -1) {
        case kDisplayName:
          displayName = NodeText(child);
          break;
        case kUserName:
          userName = NodeText(child);
          break;
        case kUserGroup:
          userGroup = NodeText(child);
          break;
        default:
          break;
      }
    }
    AuthenticationUserInfoW& entry = list[stored++];
    CopyToField(entry.UserName, userName);
    CopyToField(entry.DisplayName, displayName);
    CopyToField(entry.UserGroup, userGroup);
  }
  return stored == announced ? TRUE : FALSE;
}

BOOL CUserAuthenHttpXml::XMLCMD_Authenticate(WORD port, BOOL ssl, std::u16string_view userName,
                                             std::u16string_view password) {
  if (failed_ || !BeginRequest("AUTHENTICATE")) return FALSE;
  api_.HttpXmlCmdBeginElement(command_.get(), kParam);
  api_.HttpXmlCmdAddElement(command_.get(), kUserNameParam, platform::WideToAnsi(userName).c_str());
  const HXMLNODE passwordNode =
      api_.HttpXmlCmdAddElement(command_.get(), kPassword, platform::WideToAnsi(password).c_str());
  // The mark has to be set before Post sends the command.
  if (passwordNode) api_.HttpXmlNodeSetEncrypt(passwordNode, 1);
  api_.HttpXmlCmdEndElement(command_.get());
  EndRequest();
  if (!Post(port, ssl, kAuthenticatePath)) return FALSE;
  if (ResultText() == kSuccess) return TRUE;
  // Any result other than SUCCESS counts as refused, a missing one included; a failed Post has
  // already returned with AUTHERR_COMMUNICATION.
  SetLastError(AUTHERR_REFUSED);
  return FALSE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserInfo(WORD port, BOOL ssl, std::u16string_view userName,
                                            WCHAR (&displayName)[kDisplayNameChars]) {
  if (failed_ || !BeginRequest("GETUSERINFO")) return FALSE;
  api_.HttpXmlCmdBeginElement(command_.get(), kParam);
  api_.HttpXmlCmdAddElement(command_.get(), kUserName, platform::WideToAnsi(userName).c_str());
  api_.HttpXmlCmdEndElement(command_.get());
  EndRequest();
  if (!Post(port, ssl, kGetUserInfoPath)) return FALSE;
  const std::string result = ResultText();
  if (result == kSuccess) {
    const std::u16string text = NodeText(api_.HttpXmlCmdFindFirst(command_.get(), kDisplayName));
    // Without a name from the device, the caller's text stays as it was.
    if (!text.empty()) CopyToField(displayName, text);
    return TRUE;
  }
  if (result == kNetworkMode) {
    networkMode_ = true;
    return TRUE;
  }
  SetLastError(AUTHERR_REFUSED);
  return FALSE;
}

}  // namespace ugate
