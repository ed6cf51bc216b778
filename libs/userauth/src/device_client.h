#pragma once

// CUserAuthenHttpXml: the device's user protocol over the HTTP XML command library, bound for one
// operation: machine settings (security policy), the user list, a login check and a user's
// display name.
#include <string>
#include <string_view>

#include "platform/module.h"
#include "platform/types.h"
#include "tavugate/tavugate.h"
#include "tavxwire/tavxwire.h"

namespace ugate {

// How users log in on a device whose security policy is this: they type their user ID. Any other
// policy: they pick their name from the device's user list.
inline constexpr int kSecurityPolicyEditMode = 2;
// Most users a device list may announce; a larger COUNT is taken as a broken reply.
inline constexpr int kMaxDeviceUsers = 10000;

inline constexpr const char* kGetMachineSettingsPath = "/cgi-bin/GetMachineSettings.cgi";
inline constexpr const char* kGetUserListPath = "/cgi-bin/GetUserList.cgi";
inline constexpr const char* kAuthenticatePath = "/cgi-bin/Authenticate.cgi";
inline constexpr const char* kGetUserInfoPath = "/cgi-bin/GetUserInfo.cgi";

class CUserAuthenHttpXml {
 public:
  // Binds tavxwire (the library's folder first, then the plain name) and makes a command and a
  // connection to `address`. Failed() tells whether that worked; the last error says why.
  explicit CUserAuthenHttpXml(std::u16string_view address);
  ~CUserAuthenHttpXml();
  CUserAuthenHttpXml(const CUserAuthenHttpXml&) = delete;
  CUserAuthenHttpXml& operator=(const CUserAuthenHttpXml&) = delete;

  bool Failed() const { return failed_; }
  // Set once an exchange answered "FAIL_IS_NETWORK_MODE".
  bool NetworkMode() const { return networkMode_; }

  BOOL XMLCMD_GetMachineSettings(WORD port, BOOL ssl, int& securityPolicy);
  // The user count; 0 in network mode.
  BOOL XMLCMD_GetUserListNum(WORD port, BOOL ssl, int& count);
  // Reads the users of the reply of the XMLCMD_GetUserListNum just before into `list`, which holds
  // `count` zero-filled entries. TRUE only when the reply holds exactly COUNT users and COUNT is
  // `count`.
  BOOL XMLCMD_GetUserList(AuthenticationUserInfoW* list, int count);
  BOOL XMLCMD_Authenticate(WORD port, BOOL ssl, std::u16string_view userName, std::u16string_view password);
  // Fills `displayName` from the device when it reports one.
  BOOL XMLCMD_GetUserInfo(WORD port, BOOL ssl, std::u16string_view userName, WCHAR (&displayName)[kDisplayNameChars]);

 private:
  // Posts the request built so far; FALSE (AUTHERR_COMMUNICATION) without an answer.
  BOOL Post(WORD port, BOOL ssl, const char* path);
  // Starts a request REQUEST/COMMAND; then the caller adds PARAM and calls EndRequest.
  bool BeginRequest(const char* command);
  void EndRequest();
  std::string ResultText();
  // The first element `tag` holding an integer.
  bool FirstInt(int tag, int& value);
  std::u16string NodeText(HXMLNODE node);
  void Release();

  platform::Library xwire_;
  HttpXmlApiTable api_{};
  xwire::XmlCommand command_;
  xwire::XmlConnection connection_;
  bool failed_ = true;
  bool networkMode_ = false;
};

}  // namespace ugate
