#pragma once

// The device's scan-to-folder list as text: the page the device answers on
// GET "/cgi-bin/agtstp.htm" (key=value pairs joined by "&", values URL-encoded UTF-8) and the form
// the program posts back to "/cgi-bin/agtstp.cgi". Plain code; the exchanges are the tray
// window's.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace copyrelay {

inline constexpr int kPlaceCount = 5;

// "0"-"9", "A"-"Z", "a"-"z", "*", "-", ".", "_" kept, a blank as "+", every other byte "%XX".
std::string UrlEncodeForm(std::string_view text);
// "+" a blank, "%" and two hex digits that byte; a "%" without two hex digits ends the text.
std::string UrlDecode(std::string_view text);
// Between the ANSI code page and UTF-8, through UTF-16.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// The key text a place's password is scrambled under: account then path, as UTF-8, form-encoded.
std::string AgentPasswordKeyText(std::string_view account, std::string_view path);
// A place's password scrambled (or unscrambled) under that key with the codec library; nothing
// when the codec refuses it (more than 32 bytes, a byte outside ASCII, not a scramble).
std::optional<std::string> ScrambleAgentPassword(const std::string& password, const std::string& account,
                                                 const std::string& path);
std::optional<std::string> UnscrambleAgentPassword(const std::string& scrambled, const std::string& account,
                                                   const std::string& path);

// The value of `key` in the page: after the first "key=" (a plain search), up to the next "&";
// URL-decoded, from UTF-8 to the ANSI code page, every CR LF removed. Empty when missing.
std::string AgentFormValue(std::string_view body, std::string_view key);
// The decimal number at the start of a value; 0 without one.
int AgentFormInt(std::string_view value);
// Four decimal numbers separated by dots (missing ones 0) written as "%d.%d.%d.%d"; "" stays "".
std::string NormalizeIPv4(std::string_view text);

// One place of the page, as the device sent it (the password still scrambled).
struct AgentPlace {
  int status = 0;
  std::string ip, name, account, path, password;
};
struct AgentSetupPage {
  std::array<AgentPlace, kPlaceCount> places;
  std::string version;
};
AgentSetupPage ParseAgentList(std::string_view body);

// One place as the program posts it (the password already scrambled or empty).
struct AgentFormPlace {
  std::string ip, path, account, password, name;
};
// The form's parameters in the device's order: ip, path, account, password, name for places 1 to
// 5, then "version".
std::vector<std::pair<std::string, std::string>> AgentSetupForm(const std::array<AgentFormPlace, kPlaceCount>& places,
                                                                const std::string& version);

}  // namespace copyrelay
