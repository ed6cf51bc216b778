/*
 * Converts between URL-encoded form text and the numbered folder places, and scrambles the places'
 * passwords. ParseAgentList reads a body field by field through AgentFormValue, which cuts out one
 * value, URL-decodes it and turns UTF-8 into ANSI. AgentSetupForm makes the name and value pairs
 * for the opposite direction and leaves them unencoded. Scrambling and unscrambling share one
 * helper and a key built from account and path, so both directions need the same pair. Nothing
 * here keeps state between calls.
 */
#include "copyrelay/agent_form.h"

#include <cstdio>

#include "platform/text.h"
#include "tavcodec/tavcodec.h"

namespace copyrelay {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool KeptInForm(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

std::string Key(const char* name, int place) { return name + std::to_string(place); }

// The password scrambled (or unscrambled) under the place's key; nothing when the codec refuses.
std::optional<std::string> Scramble(bool encrypt, const std::string& text, const std::string& account,
                                    const std::string& path) {
  const std::string key = AgentPasswordKeyText(account, path);
  char* out = nullptr;
  DWORD length = 0;
  const int result = encrypt ? QelPasswordEncryptWithStringA(text.c_str(), DWORD(text.size()), key.c_str(),
                                                             DWORD(key.size()), &out, &length)
                             : QelPasswordDecryptWithStringA(text.c_str(), DWORD(text.size()), key.c_str(),
                                                             DWORD(key.size()), &out, &length);
  if (result != 0 || out == nullptr) {
    if (out) QelCodecFree(out);
    return std::nullopt;
  }
  // Copied up to the terminating NUL before the codec's buffer is released; the failing path above
  // releases the buffer too if one was given.
  std::string value(out);
  QelCodecFree(out);
  return value;
}

}  // namespace

std::optional<std::string> ScrambleAgentPassword(const std::string& password, const std::string& account,
                                                 const std::string& path) {
  return Scramble(true, password, account, path);
}

std::optional<std::string> UnscrambleAgentPassword(const std::string& scrambled, const std::string& account,
                                                   const std::string& path) {
  return Scramble(false, scrambled, account, path);
}

std::string UrlEncodeForm(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Unsigned, so that a byte from 0x80 up still gives table indexes of 0 to 15: 0xE9 becomes
    // %E9.
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInForm(byte)) {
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

std::string UrlDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // Both digits must lie inside the text before they are read. A broken escape ends the
      // decoding and keeps what came before it: "a%4" gives "a".
      const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
      if (low < 0) break;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string AnsiToUtf8(std::string_view text) { return platform::WideToUtf8(platform::AnsiToWide(text)); }
std::string Utf8ToAnsi(std::string_view text) { return platform::WideToAnsi(platform::Utf8ToWide(text)); }

// Account and path are joined without a separator, then encoded: "ann" and "\\pc\scan" give
// "ann%5C%5Cpc%5Cscan". A change to either one changes the key, so the password has to be
// scrambled anew.
std::string AgentPasswordKeyText(std::string_view account, std::string_view path) {
  return UrlEncodeForm(AnsiToUtf8(std::string(account) + std::string(path)));
}

std::string AgentFormValue(std::string_view body, std::string_view key) {
  const std::string pattern = std::string(key) + "=";
  const std::size_t at = body.find(pattern);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + pattern.size();
  // The value is cut at the raw '&' before decoding, so an encoded %26 stays part of it. With no
  // further '&' it runs to the end of the body.
  const std::size_t end = std::min(body.find('&', start), body.size());
  std::string value = Utf8ToAnsi(UrlDecode(body.substr(start, end - start)));
  // The search restarts at the front each time, so a pair that closes up after an erase goes too.
  for (std::size_t crlf; (crlf = value.find("\r\n")) != std::string::npos;) value.erase(crlf, 2);
  return value;
}

// Reads an optional sign and the leading digits, and stops at the first other character: "12ab"
// gives 12, and an empty text 0. The running number is capped at 2147483648 in each step, so long
// input can't overflow and the lowest int can still be reached.
int AgentFormInt(std::string_view value) {
  std::size_t i = 0;
  const bool negative = !value.empty() && value[0] == '-';
  if (negative || (!value.empty() && value[0] == '+')) i = 1;
  long long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    number = std::min(number * 10 + (value[i] - '0'), 2147483648LL);
  number = negative ? -number : std::min(number, 2147483647LL);
  return int(number);
}

std::string NormalizeIPv4(std::string_view text) {
  if (text.empty()) return {};
  int parts[4] = {0, 0, 0, 0};
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t end = std::min(text.find('.', at), text.size());
    parts[part] = AgentFormInt(text.substr(at, end - at));
    if (end >= text.size()) break;
    at = end + 1;
  }
  // Just enough for four ints of 11 characters, three dots and the NUL.
  char out[48];
  std::snprintf(out, sizeof out, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
  return out;
}

AgentSetupPage ParseAgentList(std::string_view body) {
  AgentSetupPage page;
  // Field names count from 1 and the array from 0. A missing field leaves 0 or an empty string,
  // and the password is stored as it came, without unscrambling.
  for (int i = 1; i <= kPlaceCount; ++i) {
    AgentPlace& place = page.places[i - 1];
    place.status = AgentFormInt(AgentFormValue(body, Key("status", i)));
    place.ip = NormalizeIPv4(AgentFormValue(body, Key("ip", i)));
    place.name = AgentFormValue(body, Key("name", i));
    place.account = AgentFormValue(body, Key("account", i));
    place.path = AgentFormValue(body, Key("path", i));
    place.password = AgentFormValue(body, Key("password", i));
  }
  page.version = AgentFormValue(body, "version");
  return page;
}

std::vector<std::pair<std::string, std::string>> AgentSetupForm(const std::array<AgentFormPlace, kPlaceCount>& places,
                                                                const std::string& version) {
  std::vector<std::pair<std::string, std::string>> form;
  for (int i = 1; i <= kPlaceCount; ++i) {
    const AgentFormPlace& place = places[i - 1];
    form.emplace_back(Key("ip", i), place.ip);
    form.emplace_back(Key("path", i), place.path);
    form.emplace_back(Key("account", i), place.account);
    form.emplace_back(Key("password", i), place.password);
    form.emplace_back(Key("name", i), place.name);
  }
  form.emplace_back("version", version);
  return form;
}

}  // namespace copyrelay
