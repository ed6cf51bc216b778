#include "device_client.h"

#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"
#include "user_fields.h"

namespace ugate {
namespace {

// Element names by tag code; the command keeps a pointer to this table.
enum Tag {
  kRequest = 0,
  kResponse,
  kResult,
  kSecurityPolicy,
  kCount,
  kCode,
  kCommand,
  kType,
  kParam,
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
static_assert(sizeof(kUserAuthTagNames) / sizeof(kUserAuthTagNames[0]) == 18);

constexpr std::string_view kSuccess = "SUCCESS";
constexpr std::string_view kNetworkMode = "FAIL_IS_NETWORK_MODE";

constexpr unsigned kConnectTimeoutMs = 10000;
constexpr unsigned kSendTimeoutMs = 30000;
constexpr unsigned kReceiveTimeoutMs = 30000;

}  // namespace

CUserAuthenHttpXml::CUserAuthenHttpXml(std::u16string_view address) : xwire_(platform::Library::Load("tavxwire.dll")) {
  const auto getApi = xwire_.Bind<PFN_GetHTTPXML>("GetHTTPXML");
  if (!getApi || !getApi(&m_api, sizeof m_api)) {
    Release();
    SetLastError(AUTHERR_PARAMETER);
    return;
  }
  m_hCommand = m_api.HttpXmlCmdCreate(kUserAuthTagNames);
  const std::string host = platform::WideToAnsi(address);
  if (m_hCommand && !host.empty()) m_hConnection = m_api.HttpXmlNetCreate(host.c_str());
  if (!m_hCommand || !m_hConnection) {
    Release();
    SetLastError(AUTHERR_COMMUNICATION);
    return;
  }
  m_api.HttpXmlNetSetTimeouts(m_hConnection, kConnectTimeoutMs, 0, kSendTimeoutMs, kReceiveTimeoutMs);
  m_bFailed = false;
}

CUserAuthenHttpXml::~CUserAuthenHttpXml() { Release(); }

void CUserAuthenHttpXml::Release() {
  if (m_hConnection) m_api.HttpXmlNetRelease(m_hConnection);
  if (m_hCommand) m_api.HttpXmlCmdRelease(m_hCommand);
  m_hConnection = nullptr;
  m_hCommand = nullptr;
  xwire_.Free();
  m_api = {};
  m_bFailed = true;
}

bool CUserAuthenHttpXml::BeginRequest(const char* command) {
  m_api.HttpXmlCmdReset(m_hCommand);
  if (!m_api.HttpXmlCmdBeginElement(m_hCommand, kRequest)) return false;
  m_api.HttpXmlCmdAddElement(m_hCommand, kCommand, command);
  return true;
}

void CUserAuthenHttpXml::EndRequest() { m_api.HttpXmlCmdEndElement(m_hCommand); }

BOOL CUserAuthenHttpXml::Post(WORD port, BOOL ssl, const char* path) {
  m_api.HttpXmlNetSetSecure(m_hConnection, ssl == 1 ? 1 : 0);
  if (m_api.HttpXmlNetPost(m_hConnection, port, path, m_hCommand) != 1) {
    SetLastError(AUTHERR_COMMUNICATION);
    return FALSE;
  }
  return TRUE;
}

std::u16string CUserAuthenHttpXml::NodeText(HXMLNODE node) {
  const char* text = node ? m_api.HttpXmlNodeGetText(node) : nullptr;
  return text ? platform::AnsiToWide(text) : std::u16string();
}

std::string CUserAuthenHttpXml::ResultText() {
  const HXMLNODE result = m_api.HttpXmlCmdFindFirst(m_hCommand, kResult);
  const char* text = result ? m_api.HttpXmlNodeGetText(result) : nullptr;
  return text ? text : "";
}

bool CUserAuthenHttpXml::FirstInt(int tag, int& value) {
  const HXMLNODE node = m_api.HttpXmlCmdFindFirst(m_hCommand, tag);
  return node && m_api.HttpXmlNodeGetInt(node, &value);
}

BOOL CUserAuthenHttpXml::XMLCMD_GetMachineSettings(WORD port, BOOL ssl, int& securityPolicy) {
  if (m_bFailed || !BeginRequest("GETMACHINESETTINGS")) return FALSE;
  EndRequest();
  if (!Post(port, ssl, kGetMachineSettingsPath)) return FALSE;
  if (ResultText() != kSuccess) return FALSE;
  int policy = 0;
  if (!FirstInt(kSecurityPolicy, policy)) return FALSE;
  securityPolicy = policy;
  return TRUE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserListNum(WORD port, BOOL ssl, int& count) {
  if (m_bFailed || !BeginRequest("GETUSERLIST")) return FALSE;
  EndRequest();
  if (!Post(port, ssl, kGetUserListPath)) return FALSE;
  const std::string result = ResultText();
  if (result == kNetworkMode) {
    count = 0;
    m_bNetworkMode = true;
    return TRUE;
  }
  int announced = 0;
  if (result != kSuccess || !FirstInt(kCount, announced) || announced > kMaxDeviceUsers) return FALSE;
  count = announced;
  return TRUE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserList(AuthenticationUserInfoW* list, int count) {
  if (m_bFailed || !list) return FALSE;
  int announced = 0;
  if (!FirstInt(kCount, announced)) announced = 0;
  // The caller sized the list from the same reply; anything else is no list to trust.
  if (announced != count) return FALSE;
  int stored = 0;
  for (HXMLNODE user = m_api.HttpXmlCmdFindFirst(m_hCommand, kUser); user;
       user = m_api.HttpXmlCmdFindNext(m_hCommand, kUser)) {
    if (stored >= announced) return FALSE;
    std::u16string displayName, userName, userGroup;
    const int children = m_api.HttpXmlNodeGetChildCount(user);
    for (int i = 0; i < children; ++i) {
      const HXMLNODE child = m_api.HttpXmlNodeGetChild(user, i);
      switch (child ? m_api.HttpXmlNodeGetTag(child) : -1) {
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
  if (m_bFailed || !BeginRequest("AUTHENTICATE")) return FALSE;
  m_api.HttpXmlCmdBeginElement(m_hCommand, kParam);
  m_api.HttpXmlCmdAddElement(m_hCommand, kUserNameParam, platform::WideToAnsi(userName).c_str());
  const HXMLNODE passwordNode =
      m_api.HttpXmlCmdAddElement(m_hCommand, kPassword, platform::WideToAnsi(password).c_str());
  if (passwordNode) m_api.HttpXmlNodeSetEncrypt(passwordNode, 1);
  m_api.HttpXmlCmdEndElement(m_hCommand);
  EndRequest();
  if (!Post(port, ssl, kAuthenticatePath)) return FALSE;
  if (ResultText() == kSuccess) return TRUE;
  SetLastError(AUTHERR_REFUSED);
  return FALSE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserInfo(WORD port, BOOL ssl, std::u16string_view userName,
                                            WCHAR (&displayName)[kDisplayNameChars]) {
  if (m_bFailed || !BeginRequest("GETUSERINFO")) return FALSE;
  m_api.HttpXmlCmdBeginElement(m_hCommand, kParam);
  m_api.HttpXmlCmdAddElement(m_hCommand, kUserName, platform::WideToAnsi(userName).c_str());
  m_api.HttpXmlCmdEndElement(m_hCommand);
  EndRequest();
  if (!Post(port, ssl, kGetUserInfoPath)) return FALSE;
  const std::string result = ResultText();
  if (result == kSuccess) {
    const std::u16string text = NodeText(m_api.HttpXmlCmdFindFirst(m_hCommand, kDisplayName));
    if (!text.empty()) CopyToField(displayName, text);
    return TRUE;
  }
  if (result == kNetworkMode) {
    m_bNetworkMode = true;
    return TRUE;
  }
  SetLastError(AUTHERR_REFUSED);
  return FALSE;
}

}  // namespace ugate
